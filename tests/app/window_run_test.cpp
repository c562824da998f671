#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "app/start_up.h"
#include "app/status_bar.h"
#include "app_test_support.h"

namespace {

// A printer that is not found and whose MF capture hangs until the test lets it fail, as a slow
// serial link would.
class SlowLibrary : public vizod::DeviceLibrary {
 public:
  std::atomic<int> detections{0};
  std::atomic<bool> capturing{false};
  // Bytes of a 200-byte memory received, for a library that tells; none that does not.
  std::optional<std::atomic<int>> received;

  std::optional<CaptureProgress> CaptureProgressNow() override {
    if (!received || !capturing) return std::nullopt;
    return CaptureProgress{received->load(), 200};
  }

  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }
  // Our own library: a capture asked to stop ends at once with -1.
  std::atomic<bool> cancelled{false};
  bool CancelOperation() override {
    cancelled = true;
    Release();
    return true;
  }

  int16_t DetectarECF(int32_t, int16_t*, int32_t*) override {
    ++detections;
    return 0;
  }
  uint8_t ConectarECF(int32_t, uint8_t*, int32_t) override { return 0; }
  int16_t CapturarDispositivo(int32_t, int32_t, char*, int32_t, int32_t, int32_t,
                              int32_t) override {
    capturing = true;
    std::unique_lock lock(mutex_);
    released_changed_.wait(lock, [this] { return released_; });
    return cancelled ? -1 : 14;
  }
  int16_t ExtrairInformacoesECF(const char*, uint8_t*, int32_t, int32_t) override { return 0; }
  int16_t ArquivoEletronicoCOTEPE(const char*, const char*, const char*, const char*, const char*,
                                  int32_t) override {
    return 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

class WindowRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitialiseApplication(); }

  void windowStaysAliveAndBoundToTheRunWhileTheLibraryWorks() {
    SlowLibrary library;
    WindowUnderTest window;
    window.services.library = &library;
    // An automatic run asks for the folder before it reaches the printer.
    const QTemporaryDir out;
    window.services.browseAnswer = QFile::encodeName(out.path()).toStdString();
    QVERIFY(window.ShowAndActivate());
    MainWindow& form = *window.form;
    auto* status = Control<StatusBar>(form, "StatusBar2");
    auto* generate = Control<QPushButton>(form, "BitBtn4");
    // What the status bar said when each message was shown.
    std::vector<QString> statusAtMessage;
    window.services.onMessage = [&] { statusAtMessage.push_back(status->PanelText(0)); };
    Control<QRadioButton>(form, "rbAutomatico")->setChecked(true);

    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY(library.capturing);
    QVERIFY(form.Running());

    PaintCounter counter;
    Control<StatusBar>(form, "StatusBar1")->installEventFilter(&counter);
    bool timerFired = false;
    QTimer::singleShot(0, &form, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired && counter.paints >= 2);
    QCOMPARE(status->PanelText(0), QStringLiteral("Capturando a MF..."));

    QVERIFY(!generate->isEnabled());
    QCOMPARE(EnabledAgainstTheTable(form, false, true), QStringList());
    QTest::mouseClick(generate, Qt::LeftButton);
    // A close asks whether to stop the run; "Não" lets it go on.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(window.services.messages.size(), std::size_t{1});
    QCOMPARE(window.services.messages[0].caption, QStringLiteral("Atenção"));
    QCOMPARE(window.services.messages[0].text,
             QStringLiteral("A geração ainda está em andamento. Deseja interrompê-la e fechar o "
                            "programa?"));
    QVERIFY(form.Running());

    library.Release();
    QTRY_VERIFY(!form.Running());
    QCOMPARE(library.detections.load(), 1);
    // The printer that did not answer is named in the capture's failure: one message.
    QCOMPARE(window.services.messages.size(), std::size_t{2});
    QCOMPARE(window.services.messages[1].caption, QStringLiteral("Erro"));
    QCOMPARE(statusAtMessage[1], QStringLiteral("Capturando a MF..."));
    QVERIFY(
        window.services.messages[1].text.startsWith(QStringLiteral("Não foi possível capturar")));
    QVERIFY(form.isVisible());
    QVERIFY(generate->isEnabled());
    QCOMPARE(EnabledAgainstTheTable(form, false, false), QStringList());
  }

  // Cancelar, Esc, and a close answered "Sim" stop a capture that would otherwise wait for ever:
  // no message follows, the status bar says so, and the close happens at the run's end.
  void cancelStopsABlockedRun() {
    enum Way { kButton, kEscape, kClose };
    for (const Way way : {kButton, kEscape, kClose}) {
      SlowLibrary library;
      WindowUnderTest window;
      window.services.library = &library;
      // An automatic run asks for the folder before it reaches the printer.
      const QTemporaryDir out;
      window.services.browseAnswer = QFile::encodeName(out.path()).toStdString();
      window.services.answerYes = true;
      QVERIFY(window.ShowAndActivate());
      MainWindow& form = *window.form;
      auto* cancel = Control<QPushButton>(form, "btnCancelar");
      QCOMPARE(cancel->text(), QStringLiteral("&Cancelar"));
      QVERIFY(!cancel->isEnabled());
      Control<QRadioButton>(form, "rbAutomatico")->setChecked(true);
      QTest::mouseClick(Control<QPushButton>(form, "BitBtn4"), Qt::LeftButton);
      QTRY_VERIFY(library.capturing);
      QVERIFY(cancel->isEnabled());

      if (way == kButton) QTest::mouseClick(cancel, Qt::LeftButton);
      if (way == kEscape) QTest::keyClick(&form, Qt::Key_Escape);
      if (way == kClose) QVERIFY(!form.close());
      QTRY_VERIFY(!form.Running());
      QVERIFY(library.cancelled);
      if (way == kClose) {
        QCOMPARE(window.services.messages.size(), std::size_t{1});  // the question alone
        QTRY_VERIFY(!form.isVisible());
      } else {
        QVERIFY(window.services.messages.empty());
        QCOMPARE(Control<StatusBar>(form, "StatusBar2")->PanelText(0),
                 QStringLiteral("Geração cancelada."));
        QVERIFY(form.isVisible());
        QVERIFY(!cancel->isEnabled());
      }
    }
  }

  // The progress panel shows how far the capture has got when the library tells, and runs as a
  // busy indicator when it cannot.
  void progressPanelFollowsTheCapture() {
    for (const bool tells : {true, false}) {
      SlowLibrary library;
      if (tells) library.received.emplace(50);
      WindowUnderTest window;
      window.services.library = &library;
      // An automatic run asks for the folder before it reaches the printer.
      const QTemporaryDir out;
      window.services.browseAnswer = QFile::encodeName(out.path()).toStdString();
      QVERIFY(window.ShowAndActivate());
      auto* bar = Control<QProgressBar>(*window.form, "ProgressBar1");
      Control<QRadioButton>(*window.form, "rbAutomatico")->setChecked(true);
      QTest::mouseClick(Control<QPushButton>(*window.form, "BitBtn4"), Qt::LeftButton);
      QTRY_VERIFY(library.capturing);
      if (tells) {
        QTRY_COMPARE(bar->value(), 25);
        // The hidden bar is painted into panel 0, one pixel larger than the panel each way.
        auto* statusBar = Control<StatusBar>(*window.form, "StatusBar1");
        const QImage shown = statusBar->grab().toImage();
        const QRect panel = statusBar->PanelRect(0);
        QCOMPARE(bar->size(), panel.size() + QSize(1, 1));
        const QImage expected = bar->grab().toImage();
        for (int y = 0; y < panel.height(); ++y)
          for (int x = 0; x < panel.width(); ++x)
            QCOMPARE(shown.pixel(panel.left() + x, panel.top() + y), expected.pixel(x, y));
        *library.received = 150;
        QTRY_COMPARE(bar->value(), 75);
        QTest::qWait(300);
        QCOMPARE(bar->value(), 75);  // a capture that tells is no busy indicator
      } else {
        const int first = bar->value();
        QTRY_VERIFY(bar->value() != first);
      }
      library.Release();
      QTRY_VERIFY(!window.form->Running());
      QCOMPARE(bar->value(), 0);
    }
  }
};

QTEST_MAIN(WindowRunTest)
#include "window_run_test.moc"
