// The system's font files through fontconfig: fonts sorted by how well they cover the text.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

namespace platform {

std::vector<FontFile> system_fonts_for(const std::vector<char32_t>& code_points) {
  std::vector<FontFile> files;
  if (code_points.empty()) return files;
  // A configuration of our own, freed at the end: the library's default one lives until exit.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return files;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* chars = FcCharSetCreate();
  for (char32_t c : code_points) FcCharSetAddChar(chars, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, chars);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      FcCharSet* has = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      // The sort puts the closest faces first, also those that have none of the characters.
      if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
          FcCharSetIntersectCount(has, chars) == 0) {
        continue;
      }
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      files.push_back({reinterpret_cast<const char*>(file), index});
    }
    FcFontSetDestroy(set);
  }
  FcCharSetDestroy(chars);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return files;
}

}  // namespace platform
