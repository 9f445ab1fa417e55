#include "game/localization/LocalizationTypes.h"

#include <string>
#include <string_view>

#include "engine/core/Reflection.h"
#include "fpskit/settings/kx_TextTable.h"
#include "game/localization/I18n.h"
#include "game/localization/LanguageButton.h"
#include "game/localization/Localizator.h"
#include "game/localization/LocalizedText.h"

namespace {
// The kit's texts come from the same table as the game's; a key the table
// lacks is logged there and the kit's own English shows instead.
std::string KitText(std::string_view key) {
    const std::string k(key);
    std::string text = I18n::instance().__(k, {});
    return text == k ? std::string() : text;
}
}  // namespace

void RegisterLocalizationTypes() {
    fps::Register<Localizator>();
    fps::Register<LocalizedText>();
    fps::Register<LanguageButton>();
    kx_TextTable::SetLookup(&KitText);
}
