#pragma once

#include <string>

namespace zeph {

// Per-user folders of the XDG base directories. A variable that is unset, empty or not an
// absolute path counts as unset; then the folder below $HOME is used ("" when HOME is unset too).

// $XDG_DATA_HOME, by default ~/.local/share.
std::string userDataHome();
// $XDG_CONFIG_HOME, by default ~/.config.
std::string userConfigHome();

// Makes `path` and the folders above it that are missing. False, with an errno value in
// `error`, when that fails or `path` exists but is not a folder.
bool makeFolders(const std::string& path, int& error);

} // namespace zeph
