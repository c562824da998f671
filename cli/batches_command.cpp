/*
 * Lists the RPS batches kept in a register folder, and marks one batch as sent or not sent. Both
 * commands take the folder from --register, or else from the program's settings folder. They take
 * the IMs from --im, or else from every IM registered in that folder. Each IM's register is loaded
 * with RpsRegister::Read, and only marking reopens it with Open to change it. UserError raised
 * inside each command becomes a message on stderr and kExitFailed. RegisterFolderOption runs
 * before the try, so its UsageError is not caught here.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/folders.h"
#include "base/settings_folder.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"
#include "cli/register_folder.h"
#include "register/rps_register.h"

namespace vizod::cli {

namespace {

// Turns an eight-character YYYYMMDD day into DD/MM/YYYY, for example "20261105" becomes
// "05/11/2026". Text of any other length is shown unchanged.
std::string ShownDay(const std::string& day) {
  if (day.size() != 8) return day;
  return day.substr(6, 2) + "/" + day.substr(4, 2) + "/" + day.substr(0, 4);
}

std::vector<std::string> ImsOf(const Arguments& arguments, const std::string& folder) {
  // --im restricts both commands to that one IM and does not consult the registered list.
  if (arguments.Has("--im")) return {ImOption(arguments)};
  return RegisteredIms(folder);
}

// A batch that was registered but never written to disk keeps its line, with a note appended at
// the end.
std::string BatchLine(const RegisteredBatch& batch) {
  return "  " + std::to_string(batch.id) + "  " + batch.Name() + "  " + KindName(batch.kind) +
         ", " + ShownDay(batch.periodStart) + " a " + ShownDay(batch.periodEnd) + ", " +
         std::to_string(batch.lines) + " RPS, gravado em " + batch.writtenAt + ", " +
         SentName(batch.sent) + (batch.onDisk ? "" : " (não chegou a ser gravado)");
}

}  // namespace

// An empty --register is a usage error. Leaving the option out falls back to the register folder
// inside the settings folder.
std::string RegisterFolderOption(const Arguments& arguments) {
  if (arguments.Has("--register")) {
    if (arguments.Value("--register").empty()) throw UsageError("--register não pode ser vazio");
    return arguments.Value("--register");
  }
  return RegisterFolderIn(SettingsFolderFor(ProgramFolder()));
}

// Empty items are dropped, so "a,,b," gives {"a","b"} and an empty text gives no items. On the
// last item comma is npos, and substr then takes the rest of the text.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma - start);
    if (!item.empty()) items.push_back(item);
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

int RunBatchesCommand(const Arguments& arguments) {
  const std::string folder = RegisterFolderOption(arguments);
  try {
    const std::vector<std::string> ims = ImsOf(arguments, folder);
    // Having no IMs to list is not an error: the command reports it and exits with kExitDone.
    if (ims.empty()) {
      PrintMessage(stdout, "O registro em " + folder + " não tem lotes.");
      return kExitDone;
    }
    std::string text;
    for (const std::string& im : ims) {
      const RpsRegister reg = RpsRegister::Read(folder, im);
      text += "IM " + im + " (" +
              (reg.GetRegime() ? RegimeName(*reg.GetRegime()) : "regime não informado") +
              "), registro " + reg.Path() + "\n";
      for (const RegisteredPrinter& printer : reg.Printers()) {
        text += "  impressora " + printer.serial + ": número " + std::to_string(printer.number) +
                " na loja\n";
      }
      for (const RegisteredBatch& batch : reg.Batches()) text += BatchLine(batch) + "\n";
    }
    PrintMessage(stdout, text);
    return kExitDone;
  } catch (const UserError& error) {
    PrintMessage(stderr, error.what());
    return kExitFailed;
  }
}

int RunMarkCommand(const Arguments& arguments) {
  const bool sent = arguments.Has("--sent");
  const std::string folder = RegisterFolderOption(arguments);
  // The operand is either a batch's file name, which may include folders, or its numeric id.
  const std::string& wanted = arguments.operands().at(0);
  try {
    struct Found {
      std::string im;
      int id;
      std::string name;
    };
    std::vector<Found> found;
    // Keeps what follows the last '/' or '\', so "lotes/x" gives "x". When neither is present,
    // npos + 1 wraps to 0 and the whole operand is kept.
    const std::string base = wanted.substr(wanted.find_last_of("/\\") + 1);
    for (const std::string& im : ImsOf(arguments, folder)) {
      const RpsRegister reg = RpsRegister::Read(folder, im);
      for (const RegisteredBatch& batch : reg.Batches()) {
        // Only batches written to disk can be marked. The name is compared with the stripped base,
        // and the id with the whole operand.
        if (batch.onDisk && (batch.Name() == base || std::to_string(batch.id) == wanted))
          found.push_back({im, batch.id, batch.Name()});
      }
    }
    // The same id registered under two IMs matches twice. That case, like no match at all, changes
    // nothing and returns kExitFailed.
    if (found.size() != 1) {
      PrintMessage(stderr, found.empty() ? "O registro não tem o lote " + wanted +
                                               " (\"vizod-cli batches\" lista os lotes)."
                                         : "Há mais de um lote " + wanted +
                                               ": diga a IM com --im, ou use o nome do arquivo.");
      return kExitFailed;
    }
    // The register is reopened with Open for the change; the earlier Read was used only for
    // searching.
    RpsRegister reg = RpsRegister::Open(folder, found[0].im);
    reg.MarkSent(found[0].id, sent ? BatchSent::kSent : BatchSent::kNotSent);
    PrintMessage(stdout, "Lote " + std::to_string(found[0].id) + " da IM " + found[0].im + " (" +
                             found[0].name + ") marcado como " +
                             (sent ? "enviado e aceito."
                                   : "não enviado: as RPS dele vão de novo "
                                     "no próximo lote."));
    return kExitDone;
  } catch (const UserError& error) {
    PrintMessage(stderr, error.what());
    return kExitFailed;
  }
}

}  // namespace vizod::cli
