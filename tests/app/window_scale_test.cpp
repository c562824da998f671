// The window at 200 %: whole on a 1366x768 laptop screen; on a screen too small for it, within
// the screen with every control reachable. Its own program: the scale and the screens are set
// before the application starts.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>

#include "app/start_up.h"
#include "app/status_bar.h"
#include "app_test_support.h"

namespace {

// The offscreen platform's screens, in device pixels: a laptop's, and beside it one that holds
// 400x240 pixels at 200 %, less than the window needs.
constexpr const char* kScreens = R"({"screens": [
  {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768},
  {"name": "small", "x": 1366, "y": 0, "width": 800, "height": 480}]})";

QRect GlobalRect(const QWidget& widget) {
  return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

QScreen* ScreenNamed(const char* name) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == QLatin1String(name)) return screen;
  }
  qFatal("no screen named %s", name);
}

// Whether a control shows whole in a view, or where it is the larger, fills most of it.
bool InView(const QRect& control, const QRect& view) {
  const QRect shown = control & view;
  return shown.width() >= std::min(control.width(), view.width() * 3 / 4) &&
         shown.height() >= std::min(control.height(), view.height() * 3 / 4);
}

// The menu bar and the status bars, which stay in view whatever the screen.
QList<const QWidget*> FixedParts(const MainWindow& form) {
  return {Control<QMenuBar>(form, "MainMenu1"), Control<StatusBar>(form, "StatusBar1"),
          Control<StatusBar>(form, "StatusBar2")};
}

}  // namespace

class WindowScaleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitialiseApplication();
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(ScreenNamed("laptop")->devicePixelRatio(), 2.0);
    QCOMPARE(ScreenNamed("laptop")->geometry().size(), QSize(683, 384));
  }

  void wholeWindowOnALaptopScreen() {
    WindowUnderTest w;
    w.Create();
    MainWindow& form = *w.form;
    form.setScreen(ScreenNamed("laptop"));
    form.move(ScreenNamed("laptop")->availableGeometry().topLeft());
    QVERIFY(w.ShowAndActivate());
    const QRect screen = form.screen()->availableGeometry();
    QVERIFY2(screen.contains(form.frameGeometry()), "the window lies within the screen");
    QCOMPARE(form.minimumSize(), form.maximumSize());
    auto* scroll = form.findChild<QScrollArea*>();
    QVERIFY(!scroll->horizontalScrollBar()->isVisible() &&
            !scroll->verticalScrollBar()->isVisible());
    const QRect viewport = GlobalRect(*scroll->viewport());
    for (const vizod::WindowControlRow& row : vizod::MainWindowControls()) {
      const auto* control = form.findChild<QWidget*>(QString::fromLatin1(row.name));
      if (!control) continue;
      QVERIFY2(screen.contains(GlobalRect(*control)), row.name);
      if (control->parentWidget() != form.centralWidget())
        QVERIFY2(viewport.contains(GlobalRect(*control)), row.name);
    }
    for (const QWidget* part : FixedParts(form))
      QVERIFY2(screen.contains(GlobalRect(*part)), qPrintable(part->objectName()));
  }

  // Too small a screen: the window fits it and may be resized; the controls scroll between the
  // menu and the status bars, and Tab brings each into view.
  void scrollingWindowOnASmallScreen() {
    WindowUnderTest w;
    w.Create();
    MainWindow& form = *w.form;
    form.setScreen(ScreenNamed("small"));
    form.move(ScreenNamed("small")->availableGeometry().topLeft());
    QVERIFY(w.ShowAndActivate());
    QCOMPARE(form.screen()->name(), QStringLiteral("small"));
    const QRect screen = form.screen()->availableGeometry();
    QVERIFY2(screen.contains(form.frameGeometry()), "the window lies within the screen");
    QVERIFY(form.minimumSize() != form.maximumSize());
    for (const QWidget* part : FixedParts(form)) {
      QVERIFY2(part->isVisible() && screen.contains(GlobalRect(*part)),
               qPrintable(part->objectName()));
    }
    auto* scroll = form.findChild<QScrollArea*>();
    QVERIFY(scroll->verticalScrollBar()->isVisible());
    const QRect viewport = GlobalRect(*scroll->viewport());
    QVERIFY(screen.contains(viewport));

    // From the start date, which has the keyboard, once round the window.
    QWidget* first = QApplication::focusWidget();
    QCOMPARE(first->objectName(), QStringLiteral("dtpDataIniMFD"));
    QStringList visited;
    do {
      QWidget* focus = QApplication::focusWidget();
      visited << focus->objectName();
      QVERIFY2(InView(GlobalRect(*focus), viewport), qPrintable(focus->objectName()));
      QTest::keyClick(focus, Qt::Key_Tab);
    } while (QApplication::focusWidget() != first && visited.size() < 20);
    QCOMPARE(visited, QStringList({"dtpDataIniMFD", "dtpDataFinMFD", "txtCaminhoBinMF", "BitBtn2",
                                   "txtCaminhoBinMFD", "BitBtn3", "DescontoHabilitado", "BitBtn4",
                                   "rbSelecionaBin"}));
  }
};

int main(int argc, char** argv) {
  const QString config = QDir::temp().filePath(
      QStringLiteral("vizod-screens-%1.json").arg(QCoreApplication::applicationPid()));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) || file.write(kScreens) < 0) return 2;
  file.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
  qputenv("QT_SCALE_FACTOR", "2");
  int status;
  {
    QApplication application(argc, argv);
    WindowScaleTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  QFile::remove(config);
  return status;
}

#include "window_scale_test.moc"
