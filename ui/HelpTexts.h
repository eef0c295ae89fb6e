// The help line's table: key caption to the one-line help shown in the keypad's status line.
#pragma once

#include <QString>

#include <optional>

/// The help for a key caption, compared exactly (case-sensitive); nothing for other captions.
std::optional<QString> HelpTextFor(const QString& caption);
