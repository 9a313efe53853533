#pragma once
// InputDialogBuiltins: get_integer, get_string, their asynchronous forms, get_login_async and
// the open and save file dialogs, registered after the high-score rows among the interaction
// rows. A chosen file's whole path joins the read (open) or write (save) allow-list.

#include <string>

#include "platform/Dialog.h"

void RegisterInputDialogFunctions();

// "Name|patterns|Name|patterns..." as (name, patterns) pairs; a name without patterns is dropped.
std::vector<std::pair<std::string, std::string>> Dialogs_ParseFilter(const std::string& filter);
// The save dialog's default extension: the text after the first '.' that follows the first
// '|', up to the next '|'.
std::string Dialogs_DefaultExtension(const std::string& filter);
