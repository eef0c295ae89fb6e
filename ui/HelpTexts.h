// The help line's texts: what the pointer over a key shows in the keypad's status line.
#pragma once

#include <QString>

#include <optional>

struct Key;

/// The key's help text: as its row writes it, or the value of the constant it names in the
/// result line's number format; nothing for a key without help.
std::optional<QString> HelpText(const Key& key);

/// The help of the first key with this caption, compared exactly (case-sensitive); nothing for
/// other captions.
std::optional<QString> HelpTextFor(const QString& caption);
