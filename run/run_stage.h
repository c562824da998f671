#pragma once

namespace vizod {

// What a run is doing, in the order it does it; each has its status text (StageText).
enum class RunStage {
  kDetecting,
  kCapturingMf,
  kCapturingMfd,
  kGeneratingCotepe,
  kConverting,
};

}  // namespace vizod
