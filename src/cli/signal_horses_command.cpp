// `signal-horses list|add|remove`: the user's signal-horse list (memoba.mem).
#include <memory>
#include <string>
#include <vector>

#include "auxiliary/signal_horse_edits.h"
#include "cli/command_support.h"
#include "cli/file_commands.h"
#include "racing/cp932.h"
#include "shell/signal_horse_list.h"

namespace torvane::cli {
namespace {

// The list file sits directly in the application folder.
std::filesystem::path ListFile(const CLI::App& app) { return AppDirOf(app) / kSignalHorseFileName; }

SignalHorseList LoadList(const std::filesystem::path& file) {
  SignalHorseList list;
  std::string error;
  // Load errors come back as UTF-8 text and are converted to CP932 for CliError.
  if (!list.Load(file, &error)) throw CliError{Utf8ToCp932Lossy(error)};
  return list;
}

void SaveList(const SignalHorseList& list, const std::filesystem::path& file) {
  std::string error;
  if (!list.Save(file, &error)) throw CliError{Utf8ToCp932Lossy(error)};
}

// Command-line names (UTF-8) as CP932; a name CP932 cannot hold stops the command.
std::vector<std::string> NamesCp932(const std::vector<std::string>& names_utf8) {
  std::vector<std::string> out;
  for (const std::string& name : names_utf8) {
    std::optional<std::string> cp932 = Utf8ToCp932(name);
    // A name is rejected if it has no CP932 form or contains CR or LF. The first bad name stops
    // the whole command.
    if (!cp932 || cp932->find_first_of("\r\n") != std::string::npos)
      throw CliError{Utf8ToCp932Lossy("馬名として使えない文字があります：" + name)};
    out.push_back(std::move(*cp932));
  }
  return out;
}

}  // namespace

void RegisterSignalHorsesCommand(CLI::App& app) {
  CLI::App* command =
      app.add_subcommand("signal-horses", "list or edit the signal horses (AppDir/memoba.mem)");
  // Exactly one of list, add or remove must be given.
  command->require_subcommand(1);
  command->fallthrough();

  CLI::App* list = command->add_subcommand("list", "print the names, one a line, in list order");
  list->fallthrough();
  list->callback([&app] {
    RunCommand([&] {
      const SignalHorseList horses = LoadList(ListFile(app));
      for (const std::string& name : horses.names()) PrintUtf8Line(stdout, name);
    });
  });

  // The shared pointer keeps the parsed names alive for the callback after registration returns.
  auto added = std::make_shared<std::vector<std::string>>();
  CLI::App* add = command->add_subcommand("add", "register names (as the 登録 button does)");
  add->add_option("NAME", *added, "horse names")->required();
  add->fallthrough();
  add->callback([&app, added] {
    RunCommand([&] {
      const std::filesystem::path file = ListFile(app);
      // Names are converted before the list is loaded, so a bad name fails without touching the
      // file.
      std::vector<std::string> names = NamesCp932(*added);
      SignalHorseList horses = LoadList(file);
      std::string error;
      // RegisterSignalHorses saves the file itself; only SaveFailed counts as an error, and any
      // other outcome ends quietly.
      if (RegisterSignalHorses(horses, names, file, &error) == SignalHorseSave::SaveFailed)
        throw CliError{Utf8ToCp932Lossy(error)};
    });
  });

  auto removed = std::make_shared<std::vector<std::string>>();
  CLI::App* remove = command->add_subcommand(
      "remove", "delete names (as the 削除 menu does: deleting every name leaves one empty entry)");
  remove->add_option("NAME", *removed, "horse names")->required();
  remove->fallthrough();
  remove->callback([&app, removed] {
    RunCommand([&] {
      const std::filesystem::path file = ListFile(app);
      std::vector<std::string> names = NamesCp932(*removed);
      SignalHorseList horses = LoadList(file);
      std::vector<std::string> missing;
      // If any name is not in the list, the first missing one is reported and nothing is saved.
      if (!DeleteSignalHorses(horses, names, &missing))
        throw CliError{std::string(CP932("Myシグナル馬に登録されていません：")) + missing.front()};
      // Saved only when every name was found and deleted.
      SaveList(horses, file);
    });
  });
}

}  // namespace torvane::cli
