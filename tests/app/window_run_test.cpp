#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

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

  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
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
    return 14;
  }
  int16_t ExtrairInformacoesECF(const char*, uint8_t*, int32_t, int32_t) override { return 0; }
  int16_t ArquivoEletronicoCOTEPE(const char*, const char*, const char*, const char*,
                                  const char*, int32_t) override {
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
    QTest::mouseClick(generate, Qt::LeftButton);
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QVERIFY(status->PanelText(0).startsWith(QStringLiteral("Aguarde")));

    library.Release();
    QTRY_VERIFY(!form.Running());
    QCOMPARE(library.detections.load(), 1);
    QCOMPARE(window.services.messages.size(), std::size_t{2});
    QCOMPARE(window.services.messages[0].caption, QStringLiteral("Detecção Automática"));
    QCOMPARE(statusAtMessage[0], QStringLiteral("Detectando o ECF..."));
    QVERIFY(window.services.messages[1].text.startsWith(QStringLiteral("Falha na captura")));
    // The close asked for during the run happens at its end.
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(generate->isEnabled());
  }
};

QTEST_MAIN(WindowRunTest)
#include "window_run_test.moc"
