// The rows of the settings schema as constant tables, and the builders that copy them out.
#include "kzm4/settings.h"

#include <initializer_list>
#include <span>

namespace kzm4 {
namespace {

// A row as stored: everything constant, the choices a view of a constant table.
struct Row {
  // The name under which the value is stored in config.game, read back by current_value and
  // written into the cvar file.
  std::string_view key;
  // The value in its stored text form. current_value returns it when config.game lacks the key,
  // and prepare_loaded_config seeds it into config.game.
  std::string_view default_value;
  // Shown to the user, and returned by key_owner to name the row that already holds a key.
  std::string_view label;
  std::string_view help;
  // Decides the cvar form in format_cvar_value: Text and Key values are quoted, Float values go
  // through format_fixed6, and Bool and Int values are written as they are. Rows that omit it are
  // Bool.
  SettingKind kind = SettingKind::Bool;
  // Copied unchanged into Setting; rows that omit it are false.
  bool advanced = false;
  // Rows without a table keep the empty span. append_rows copies the entries into the Setting's
  // own vector.
  std::span<const Choice> choices = {};
};

// The first field is the value stored in config.game and the second is the label. This is an Int
// row, so the value is written to the cvar file unquoted.
constexpr Choice MONITOR_CHOICES[] = {
    {"0", "Default"},
    {"1", "Monitor 1"},
    {"2", "Monitor 2"},
    {"3", "Monitor 3"},
};
// Values are kept in the six-decimal form that aspect_ratio_text produces, so a ratio computed
// from a window size can be compared with an entry as text. The row is Float, so the chosen value
// is reformatted by format_fixed6 on its way into the cvar file.
constexpr Choice ASPECT_RATIO_CHOICES[] = {
    {"-1", "Auto (match the window)"},
    {"0", "16:9 (game default)"},
    {"1.333333", "4:3"},
    {"1.6", "16:10"},
    {"2.370370", "21:9 (2560x1080)"},
    {"2.388889", "21:9 (3440x1440)"},
    {"2.4", "21:9 (3840x1600)"},
    {"3.555556", "32:9"},
};
// The sense is inverted because the underlying key allows tearing: "false" means V-Sync and "true"
// means tearing.
constexpr Choice SCREEN_SYNC_CHOICES[] = {
    {"false", "V-Sync"},
    {"true", "Off (tearing / variable refresh)"},
};
// These values are what the presets write into resolution_scale ("1" to "3").
constexpr Choice RESOLUTION_SCALE_CHOICES[] = {
    {"1", "1x (as the console)"},
    {"2", "2x"},
    {"3", "3x"},
    {"4", "4x"},
    {"5", "5x"},
    {"6", "6x"},
    {"7", "7x"},
    {"8", "8x"},
};
// A Text row, so the chosen value reaches the cvar file in quotes, such as "cas".
constexpr Choice PRESENT_EFFECT_CHOICES[] = {
    {"bilinear", "Bilinear (plain)"},
    {"cas", "CAS (sharpen)"},
    {"fsr", "FSR 1"},
    {"fsr2", "FSR 2"},
    {"fsr3", "FSR 3"},
};
// "none" is the default and is also what the Balanced preset sets.
constexpr Choice SWAP_POST_EFFECT_CHOICES[] = {
    {"none", "Off"},
    {"fxaa", "FXAA"},
    {"fxaa_extreme", "FXAA extreme"},
};
// The stored value is not the multiplier: "3" is shown as 4x and "5" as 16x. The presets' "2", "3"
// and "5" therefore mean 2x, 4x and 16x.
constexpr Choice ANISOTROPIC_CHOICES[] = {
    {"-1", "Game default"}, {"0", "Off"}, {"1", "1x"}, {"2", "2x"}, {"3", "4x"}, {"4", "8x"},
    {"5", "16x"},
};
// A Float row; "0.6" is the text the Quality preset stores and must match for that preset to be
// recognised.
constexpr Choice SSAO_STRENGTH_CHOICES[] = {
    {"0", "Off"},
    {"0.6", "Subtle"},
    {"1", "Strong"},
};
// The presets store "0" for Performance and Balanced and "2" for Quality.
constexpr Choice SHADOW_QUALITY_CHOICES[] = {
    {"0", "Original"},
    {"1", "Sharp"},
    {"2", "Sharpest"},
};
// The default "0.5" is the middle entry.
constexpr Choice SHADOW_SOFTNESS_CHOICES[] = {
    {"0.25", "Crisp"},
    {"0.5", "Default"},
    {"1", "Very soft"},
};
// Shared by both per-axis rows. The values are the same as the resolution scale choices, with
// shorter labels.
constexpr Choice RENDER_SCALE_CHOICES[] = {
    {"1", "1x"}, {"2", "2x"}, {"3", "3x"}, {"4", "4x"},
    {"5", "5x"}, {"6", "6x"}, {"7", "7x"}, {"8", "8x"},
};
// A Text row, so the value is written quoted.
constexpr Choice INPUT_BACKEND_CHOICES[] = {
    {"sdl", "SDL"},
    {"xinput", "XInput"},
};

// The order here is the order display_settings and all_settings return. Fields left out of an
// initializer take the Row defaults: not advanced, no choices.
constexpr Row DISPLAY_ROWS[] = {
    {.key = "fullscreen",
     .default_value = "true",
     .label = "Fullscreen",
     .help = "Fill the selected monitor. Turn this off to play in a resizable window.",
     .kind = SettingKind::Bool},
    {.key = "monitor",
     .default_value = "0",
     .label = "Monitor",
     .help = "Which monitor to open on. Default follows the primary monitor Windows is set to.",
     .kind = SettingKind::Int,
     .choices = MONITOR_CHOICES},
    {.key = "aspect_ratio",
     .default_value = "-1",
     .label = "Aspect ratio",
     .help = "Shape of the 3D camera. Auto matches the game window, so an ultrawide display fills "
             "edge to edge instead of showing a 16:9 image with black bars at the sides. Only "
             "takes effect with \"Keep 16:9\" turned off.",
     .kind = SettingKind::Float,
     .choices = ASPECT_RATIO_CHOICES},
    {.key = "present_letterbox",
     .default_value = "false",
     .label = "Keep 16:9 (letterbox)",
     .help = "Pad the picture out to 16:9 with black bars instead of filling the screen. Leave "
             "this off for widescreen; turn it on if you want the original framing exactly.",
     .kind = SettingKind::Bool},
    {.key = "frame_interp",
     .default_value = "false",
     .label = "Frame interpolation",
     .help = "Experimental. Inserts generated in-between frames: double the visual smoothness, and "
             "up to your monitor's refresh rate on faster screens when the PC has time to spare. "
             "The game's own logic still runs at 60 Hz, and fast motion can show artefacts, so "
             "turn it off again if anything looks wrong.",
     .kind = SettingKind::Bool},
    {.key = "d3d12_allow_variable_refresh_rate_and_tearing",
     .default_value = "false",
     .label = "Screen sync",
     .help = "V-Sync locks to your monitor and avoids tearing. Off lets the image tear, which is "
             "what you want on a G-Sync or FreeSync display.",
     .kind = SettingKind::Bool,
     .choices = SCREEN_SYNC_CHOICES},
    {.key = "window_width",
     .default_value = "0",
     .label = "Window width",
     .help = "Window width in pixels when not fullscreen. 0 picks a size from the current display "
             "mode.",
     .kind = SettingKind::Int,
     .advanced = true},
    {.key = "window_height",
     .default_value = "0",
     .label = "Window height",
     .help = "Window height in pixels when not fullscreen. 0 picks a size from the current display "
             "mode.",
     .kind = SettingKind::Int,
     .advanced = true},
};

// Holds every key the presets set, plus shadow_softness and gpu_upload_prefetch, which the presets
// leave alone.
constexpr Row GRAPHICS_ROWS[] = {
    {.key = "resolution_scale",
     .default_value = "2",
     .label = "Internal resolution",
     .help = "Renders the 3D image at this multiple of the Xbox 360's own resolution and scales it "
             "down, which is the most effective way to sharpen the picture - and the most "
             "expensive. Takes effect after a restart.",
     .kind = SettingKind::Int,
     .choices = RESOLUTION_SCALE_CHOICES},
    {.key = "present_effect",
     .default_value = "cas",
     .label = "Output scaling",
     .help = "How the finished frame is fitted to your window. CAS sharpens at native size; the "
             "FSR options upscale from a lower internal resolution. Everything except Bilinear "
             "needs a FidelityFX build, which the compiler cannot produce when the install path "
             "contains non-ASCII characters.",
     .kind = SettingKind::Text,
     .choices = PRESENT_EFFECT_CHOICES},
    {.key = "native_2x_msaa",
     .default_value = "true",
     .label = "Native 2x MSAA",
     .help = "Hardware anti-aliasing. Smooths the edges of 3D geometry without blurring textures, "
             "and is usually cheaper than the post-process option below.",
     .kind = SettingKind::Bool},
    {.key = "swap_post_effect",
     .default_value = "none",
     .label = "Anti-aliasing (post)",
     .help = "Smooths jagged edges after the frame is drawn. Cheap, and catches edges MSAA misses, "
             "but softens the whole image slightly.",
     .kind = SettingKind::Text,
     .choices = SWAP_POST_EFFECT_CHOICES},
    {.key = "anisotropic_override",
     .default_value = "3",
     .label = "Texture filtering",
     .help = "Keeps textures sharp when seen at a steep angle, such as the arena floor. Costs very "
             "little on any modern GPU.",
     .kind = SettingKind::Int,
     .choices = ANISOTROPIC_CHOICES},
    {.key = "scaled_point_filter_linear",
     .default_value = "true",
     .label = "Smooth 2D art",
     .help = "Smooths menus and HUD artwork when the internal resolution is above 1x. Turn it off "
             "for a sharper, more pixelated look.",
     .kind = SettingKind::Bool},
    {.key = "ssao_strength",
     .default_value = "0",
     .label = "Ambient occlusion",
     .help = "Soft contact shadows in creases and where objects meet, such as cloth folds and the "
             "base of railings. Needs an internal resolution above 1x. Costs a little GPU time.",
     .kind = SettingKind::Float,
     .choices = SSAO_STRENGTH_CHOICES},
    {.key = "shadow_quality",
     .default_value = "0",
     .label = "Character shadows",
     .help = "Draws the fighters' shadows on the floor from a much sharper silhouette, with soft "
             "edges, instead of the console's small blurred one. Costs very little GPU time.",
     .kind = SettingKind::Int,
     .choices = SHADOW_QUALITY_CHOICES},
    {.key = "shadow_softness",
     .default_value = "0.5",
     .label = "Character shadow softness",
     .help = "How soft the edges of the sharper character shadows are. Only applies when Character "
             "shadows is not Original.",
     .kind = SettingKind::Float,
     .advanced = true,
     .choices = SHADOW_SOFTNESS_CHOICES},
    {.key = "draw_resolution_scale_x",
     .default_value = "1",
     .label = "Render scale X",
     .help = "Per-axis render scale. Anything above 1 overrides Internal resolution for this axis, "
             "so 3 x 2 renders wider than it does tall. Takes effect after a restart.",
     .kind = SettingKind::Int,
     .advanced = true,
     .choices = RENDER_SCALE_CHOICES},
    {.key = "draw_resolution_scale_y",
     .default_value = "1",
     .label = "Render scale Y",
     .help = "Per-axis render scale. Anything above 1 overrides Internal resolution for this axis. "
             "Takes effect after a restart.",
     .kind = SettingKind::Int,
     .advanced = true,
     .choices = RENDER_SCALE_CHOICES},
    {.key = "gpu_upload_prefetch",
     .default_value = "true",
     .label = "Batched geometry uploads",
     .help = "Sends the game's moving geometry to the GPU in one batch at the end of each frame "
             "instead of piece by piece while drawing. Saves roughly a fifth of the GPU's time and "
             "leaves more room for frame interpolation. Turn it off only if something looks wrong.",
     .kind = SettingKind::Bool,
     .advanced = true},
};

// Only input_backend has a choice table here; the other rows are Bool.
constexpr Row INPUT_ROWS[] = {
    {.key = "input_backend",
     .default_value = "sdl",
     .label = "Controller backend",
     .help = "SDL recognises the widest range of controllers. XInput only handles Xbox-style pads "
             "but can be more predictable with them.",
     .kind = SettingKind::Text,
     .choices = INPUT_BACKEND_CHOICES},
    {.key = "mnk_mode",
     .default_value = "true",
     .label = "Keyboard as controller",
     .help = "Lets the keyboard stand in for a controller, so you can play without a pad.",
     .kind = SettingKind::Bool},
    {.key = "skip_intro",
     .default_value = "true",
     .label = "Skip intro",
     .help = "Goes straight to the menu instead of playing the logos and opening movie.",
     .kind = SettingKind::Bool},
    {.key = "audio_mute",
     .default_value = "false",
     .label = "Mute audio",
     .help = "Silences all game sound.",
     .kind = SettingKind::Bool},
    {.key = "hid_sdl_directinput",
     .default_value = "false",
     .label = "Legacy DirectInput pads",
     .help = "Only needed for controllers older than XInput. Leave it off: enabling it adds a "
             "polling delay that shows up as input lag.",
     .kind = SettingKind::Bool,
     .advanced = true},
};

// cvar_values drops these keys unless use_dev is set, so they reach only the developer build. The
// Key rows still take part in key_owner's clash check either way. Their defaults stay clear of the
// reserved F3, F4, F7 and Backtick.
constexpr Row DEBUG_ROWS[] = {
    {.key = "kzm4_all_vs_stages",
     .default_value = "false",
     .label = "All stages in Versus",
     .help = "Makes every stage on the Versus stage-select screen selectable, including the ones "
             "your save has not unlocked yet (XR, PEV, YJ) and those a Versus sub-mode normally "
             "hides. It also adds the 8 stages that never had a Versus entry but are on the disc "
             "(WJ5, GAF, HR6, LC8, KEB, FOY, JUX, SOQ) at the end of the list, with the Random "
             "picture as a placeholder and the real stage name shown on screen. Nothing is written "
             "to your save. Offline only.",
     .kind = SettingKind::Bool},
    {.key = "kzm4_stage_info",
     .default_value = "false",
     .label = "Stage info on every stage",
     .help =
         "Adds the running stage's internal identifiers to the stage overlay on every stage, not "
         "only the ones with developer controls: its code name (e.g. JUX), slot number, file ids "
         "and stage object. Hidden with the stage overlay key like the rest of the panel.",
     .kind = SettingKind::Bool},
    {.key = "bind_kzm4_debug",
     .default_value = "F5",
     .label = "Debug tab key",
     .help = "Shows or hides the developer debug window: live game state, the stage chain, guest "
             "memory and the glow tuner (colour pickers and sliders for the stage glow).",
     .kind = SettingKind::Key},
    {.key = "bind_kzm4_mark",
     .default_value = "F6",
     .label = "Log mark key",
     .help = "Writes a marker line with the current game state into the log, to point at the "
             "moment something looked or felt wrong.",
     .kind = SettingKind::Key},
    {.key = "bind_kzm4_freecam",
     .default_value = "F8",
     .label = "Free camera key",
     .help = "Turns the debug free camera on and off. While it is on, the first controller moves "
             "the camera instead of your fighter: the D-pad orbits, Y/A zoom, LB or X/B with the "
             "D-pad moves the point it looks at, RB with the D-pad changes the field of view, and "
             "holding RT goes faster. Start still pauses.",
     .kind = SettingKind::Key},
    {.key = "bind_kzm4_vp_event",
     .default_value = "F9",
     .label = "VP event replay key",
     .help = "On the VP stage, replays the stage's event animation - the manual trigger the E3 "
             "demo had on LB.",
     .kind = SettingKind::Key},
    {.key = "bind_kzm4_qm_tuner",
     .default_value = "F11",
     .label = "QM flipbook tuner key",
     .help = "On the QM stage, turns on the developers' unused tuner for the animated flipbook "
             "effects and steps through them one press at a time (off, 1, 2, ... 6, off). The "
             "first controller's D-pad up/down picks scale X, Y, Z or speed, left/right changes "
             "it, and LB/RB make each step bigger. The flipbooks only appear in some QM scenes.",
     .kind = SettingKind::Key},
    {.key = "bind_kzm4_overlay",
     .default_value = "Home",
     .label = "Stage overlay key",
     .help = "Shows or hides the corner panel that appears on stages with developer controls (VP, "
             "QM, DWE, RUV, HR6, JUX, MIB), while the free camera is on, and on every stage when "
             "\"Stage info on every stage\" is on. It lists each stage's keys and combos with "
             "their current state; every toggle is also written to the log.",
     .kind = SettingKind::Key},
    {.key = "bind_kzm4_mib_beams",
     .default_value = "End",
     .label = "MIB light beams key",
     .help = "On the MIB stage, turns the stage's light beams off and on - the switch the E3 demo "
             "had on the second controller (RT + R3). They start on.",
     .kind = SettingKind::Key},
};
// Copies each constant row into a Setting whose choices live in its own vector. The arguments
// follow Setting's field order: key, default, label, help, kind, advanced, choices.
void append_rows(std::vector<Setting>& out, std::span<const Row> rows) {
  for (const Row& row : rows) {
    out.push_back(Setting{row.key, row.default_value, row.label, row.help, row.kind, row.advanced,
                          std::vector<Choice>(row.choices.begin(), row.choices.end())});
  }
}

// Sums the group sizes first so that reserve allocates once. For all_settings that is 8 + 12 + 5 +
// 9 = 34 rows, kept in group order.
std::vector<Setting> build(std::initializer_list<std::span<const Row>> groups) {
  std::size_t count = 0;
  for (const auto& group : groups) count += group.size();
  std::vector<Setting> out;
  out.reserve(count);
  for (const auto& group : groups) append_rows(out, group);
  return out;
}

}  // namespace

// Each call builds a new vector, so callers such as cvar_values and key_owner rebuild the rows
// every time they run.
std::vector<Setting> display_settings() { return build({DISPLAY_ROWS}); }
std::vector<Setting> graphics_settings() { return build({GRAPHICS_ROWS}); }
std::vector<Setting> input_settings() { return build({INPUT_ROWS}); }
std::vector<Setting> debug_settings() { return build({DEBUG_ROWS}); }

// Display, graphics, input, then debug. key_owner reports the first clashing row in this order.
std::vector<Setting> all_settings() {
  return build({DISPLAY_ROWS, GRAPHICS_ROWS, INPUT_ROWS, DEBUG_ROWS});
}

// Returns a view either into config.game's string or into the constant table. A view into
// config.game stays valid only while that entry is not changed or erased.
std::string_view current_value(const Config& config, const Setting& row) {
  auto it = config.game.find(std::string(row.key));
  return it != config.game.end() ? std::string_view(it->second) : row.default_value;
}

}  // namespace kzm4
