#include "run/generation_run.h"

#include "convert/errors.h"

namespace vizod {

void GenerationRun(const RunInputs&, DeviceLibrary&, DeviceInfo&, RunUi&) {
  throw UserError("generation run not built yet");
}

}  // namespace vizod
