// The help line's texts, from the key table; a constant's value from the engine's table.
#include "ui/HelpTexts.h"

#include <string_view>

#include "engine/engine.h"
#include "ui/Keypad.h"

namespace {

std::optional<QString> ConstantValue(std::string_view name) {
    const JConstantSet& constants = *GetConstantSet();
    for (int i = 0; i < constants.GetCount(); ++i) {
        // The value as "=" shows it, with the point whatever the locale: the help line is not a result.
        if (constants.GetNames()[i] == name)
            return QString::fromStdString(FormatNumber(constants.GetValues()[i]));
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> HelpText(const Key& key) {
    if (key.help.text != nullptr) return QString::fromUtf8(key.help.text);
    if (key.help.constantValue) return ConstantValue(key.caption);
    return std::nullopt;
}

std::optional<QString> HelpTextFor(const QString& caption) {
    for (const KeyDefinition& row : kKeys) {
        if (caption == QString::fromUtf8(row.key.caption)) {
            if (std::optional<QString> help = HelpText(row.key)) return help;
        }
    }
    return std::nullopt;
}
