#pragma once

#include <string>

// The file that marks a program folder as an installed copy, after the
// program's name: "pelvance.installed". Packaging puts it beside the program
// when it installs anywhere else than below /usr.
inline constexpr const char* InstalledMark = ".installed";
// Whether the program in ProgramFolder (ending in the separator) is an
// installed copy: below /usr, or in a folder that holds AppName's mark.
bool IsInstalledCopy(const std::string& ProgramFolder, const std::string& AppName);

// Where a program keeps its settings file FileName.
//
// Beside the program, in ProgramFolder, when the user can write there (the
// folder, and the file when it exists) and the program is no installed copy
// (IsInstalledCopy): a portable copy and a developer's build keep everything
// in one folder. Otherwise (an installed program, whoever runs it, root
// included, or a file there that belongs to another user) in
// the user's configuration folder: $XDG_CONFIG_HOME/AppName/FileName, or
// ~/.config/AppName/FileName when that variable is unset or not absolute.
// That folder is created (private to the user) when it is missing, so that
// the first write succeeds; a file beside the program that the user cannot
// write is copied there when the user has none yet. When no home folder is
// known at all, the file beside the program is the answer.
//
// ProgramFolder ends in the separator.
std::string LocateSettingsFile(const std::string& ProgramFolder, const std::string& AppName,
                               const std::string& FileName);

// The user's own data folder of a program, ending in "/":
// $XDG_DATA_HOME/AppName/, or ~/.local/share/AppName/ when that variable is
// unset or not absolute; empty when no home folder is known. Not created.
std::string UserDataFolder(const std::string& AppName);
