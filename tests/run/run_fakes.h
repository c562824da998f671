#pragma once

// A scripted device library and a recording window for driving the generation run without a
// printer or a screen. Both append to one shared log, so tests see the order of everything the
// run did.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/device_info.h"
#include "device/device_library.h"
#include "run/generation_run.h"

namespace vizod::testing {

using Log = std::vector<std::string>;

class FakeDeviceLibrary : public DeviceLibrary {
 public:
  explicit FakeDeviceLibrary(Log& log) : log_(log) {}

  // Scripted results. Reads answer in order from readResults, then with what an MF path (2) or
  // any other path (1) would give; each read fills the record from mfInfo or mfdInfo by path.
  int16_t detectResult = 1, port = 3;
  int32_t speed = 115200;
  uint8_t connectResult = 1;
  DeviceInfo identification;
  int16_t captureMfResult = 0, captureMfdResult = 0;
  std::string capturedMfPath = "/captured/MF.BIN", capturedMfdPath = "/captured/MFD.BIN";
  bool writesCapturedDumps = false;  // a capture leaves a file at its path
  std::string mfPath = "/dumps/SAMPLE.MF";
  DeviceInfo mfInfo, mfdInfo;
  std::deque<int16_t> readResults;
  int16_t cotepeResult = 0;
  std::string cotepeContents;                 // written at the output path whatever the result
  std::string cotepeOutput;                   // the output path of the last COTEPE call
  std::filesystem::perms cotepeFolderMode{};  // its folder's permissions during the call
  // The port our own library names; nothing for a library without that question.
  std::optional<std::string> portName;
  // When set, the library tells how far a capture has got: each capture passes through these
  // steps, each one held until somebody has asked for it. Unset: a library that cannot tell.
  std::optional<std::vector<CaptureProgress>> progressSteps;

  // The system's reason our own library gives for a failed call; nothing for a library without
  // that question.
  std::optional<std::string> failureReason;
  // When set, the capture of that kind (2 MF, 1 MFD) works until the library is asked to stop,
  // and then answers -1.
  std::optional<int32_t> captureBlocksUntilCancelled;
  // Called on the run's behalf, from another thread: stops a capture that waits for it.
  std::atomic<int> cancelRequests{0};
  bool CancelOperation() override {
    std::lock_guard lock(cancelMutex_);
    ++cancelRequests;
    cancelled_ = true;
    cancelledChanged_.notify_all();
    return true;
  }
  // Whether a capture is waiting to be stopped.
  std::atomic<bool> capturing{false};

  std::optional<std::string> DetectedPort() override { return portName; }
  std::optional<std::string> LastFailureReason() override { return failureReason; }
  std::optional<CaptureProgress> CaptureProgressNow() override {
    if (!progressSteps) return std::nullopt;
    std::lock_guard lock(progressMutex_);
    asked_ = true;
    progressAsked_.notify_all();
    return current_;
  }

  int16_t DetectarECF(int32_t reserved, int16_t* portOut, int32_t* speedOut) override {
    log_.push_back("DetectarECF " + std::to_string(reserved));
    *portOut = port;
    *speedOut = speed;
    return detectResult;
  }
  uint8_t ConectarECF(int32_t reserved, uint8_t* record, int32_t size) override {
    log_.push_back("ConectarECF " + std::to_string(reserved) + " " + std::to_string(size));
    std::memcpy(record, identification.data(), DeviceInfo::kSize);
    return connectResult;
  }
  int16_t CapturarDispositivo(int32_t kind, int32_t reserved, char* buffer, int32_t size,
                              int32_t r2, int32_t r3, int32_t r4) override {
    log_.push_back("CapturarDispositivo " + std::to_string(kind) + " " + std::to_string(reserved) +
                   " " + std::to_string(size) + " " + std::to_string(r2) + std::to_string(r3) +
                   std::to_string(r4) + (buffer[0] == 0 ? " empty" : " dirty"));
    if (progressSteps) {
      for (const CaptureProgress& step : *progressSteps) PublishAndAwaitQuestion(step);
      std::lock_guard lock(progressMutex_);
      current_.reset();
    }
    if (captureBlocksUntilCancelled == kind) {
      std::unique_lock lock(cancelMutex_);
      cancelled_ = false;  // a request made before the operation started is forgotten
      capturing = true;
      cancelledChanged_.wait(lock, [this] { return cancelled_; });
      capturing = false;
      return -1;
    }
    const std::string& path = kind == 2 ? capturedMfPath : capturedMfdPath;
    path.copy(buffer, static_cast<std::size_t>(size));
    if (writesCapturedDumps) std::ofstream(path, std::ios::binary) << "dump";
    return kind == 2 ? captureMfResult : captureMfdResult;
  }
  int16_t ExtrairInformacoesECF(const char* path, uint8_t* record, int32_t size,
                                int32_t reserved) override {
    log_.push_back("ExtrairInformacoesECF " + std::string(path) + " " + std::to_string(size) + " " +
                   std::to_string(reserved));
    const bool mf = path == mfPath || path == capturedMfPath;
    std::memcpy(record, (mf ? mfInfo : mfdInfo).data(), DeviceInfo::kSize);
    if (readResults.empty()) return mf ? 2 : 1;
    const int16_t result = readResults.front();
    readResults.pop_front();
    return result;
  }
  int16_t ArquivoEletronicoCOTEPE(const char* mf, const char* mfd, const char* output,
                                  const char* start, const char* end, int32_t options) override {
    log_.push_back("ArquivoEletronicoCOTEPE " + std::string(mf) + "|" + mfd + "|" + output + "|" +
                   start + "|" + end + "|" + std::to_string(options));
    cotepeOutput = output;
    cotepeFolderMode =
        std::filesystem::status(std::filesystem::path(output).parent_path()).permissions();
    if (!cotepeContents.empty()) std::ofstream(output, std::ios::binary) << cotepeContents;
    return cotepeResult;
  }

 private:
  void PublishAndAwaitQuestion(const CaptureProgress& step) {
    std::unique_lock lock(progressMutex_);
    current_ = step;
    asked_ = false;
    progressAsked_.wait_for(lock, std::chrono::seconds(5), [this] { return asked_; });
  }

  Log& log_;
  std::mutex cancelMutex_;
  std::condition_variable cancelledChanged_;
  bool cancelled_ = false;
  std::mutex progressMutex_;
  std::condition_variable progressAsked_;
  std::optional<CaptureProgress> current_;
  bool asked_ = false;
};

class RecordingUi : public RunUi {
 public:
  explicit RecordingUi(Log& log) : log_(log) {}

  std::string folder;              // what the chooser answers; empty: the user cancels
  bool replace = true;             // the answer to the question before an earlier batch is replaced
  bool goOnAfterDetection = true;  // "OK" in the detection box; false: "Cancelar"
  std::vector<RunStage> stages;

  void ShowStage(RunStage stage) override { stages.push_back(stage); }
  // Reported from the run's own watching thread.
  void ShowProgress(int percent) override {
    std::lock_guard lock(progressMutex_);
    progress_.push_back(percent);
  }
  std::vector<int> Progress() {
    std::lock_guard lock(progressMutex_);
    return progress_;
  }

  void ShowPlain(const std::string& text) override { log_.push_back("plain: " + text); }
  void ShowError(const std::string& text) override { log_.push_back("error: " + text); }
  void ShowDetection(const std::string& text, bool failure) override {
    log_.push_back(std::string(failure ? "detection failure: " : "detection: ") + text);
  }
  bool ConfirmDetection(const std::string& text) override {
    ShowDetection(text, false);
    return goOnAfterDetection;
  }
  bool ConfirmReplace(const std::string& text) override {
    log_.push_back("replace? " + text);
    return replace;
  }
  std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                           bool allowNewFolder) override {
    log_.push_back("folder: " + title + "|" + initialFolder + "|" +
                   (allowNewFolder ? "new" : "no new"));
    return folder;
  }

 private:
  Log& log_;
  std::mutex cancelMutex_;
  std::condition_variable cancelledChanged_;
  bool cancelled_ = false;
  std::mutex progressMutex_;
  std::vector<int> progress_;
};

}  // namespace vizod::testing
