#pragma once
// The words of the environment option file. A setting is stored as the position of its word in
// the vocabulary; the positions are shared with every other configuration file, so they never
// move. Position 45 ("InvalidValue") means "no value" and is never stored from a file.
#include <array>
#include <cstdint>
#include <string_view>

namespace vlm {

inline constexpr int kVocabularySize = 88;
extern const std::array<std::string_view, kVocabularySize> kVocabulary;

// Positions the program itself needs by name.
namespace vocab {
inline constexpr int Version = 0;  // "7.0.0"
inline constexpr int Enable = 1, Disable = 2;
inline constexpr int CurrentMonitor = 3;
inline constexpr int NormalWindow = 4, NonFrameWindow = 5, FullScreen = 6;
inline constexpr int Size640x480 = 7, Size800x600 = 8, Size1280x720 = 11, Size1360x768 = 17,
                     Size1366x768 = 18, Size1600x900 = 23, Size1600x1200 = 26, Size1920x1080 = 28,
                     Size2560x1440 = 30, Size3840x2160 = 32;
inline constexpr int Fps20 = 33, Fps30 = 34, Fps60 = 35, Fps120 = 36, Fps240 = 37;
inline constexpr int High = 38, Middle = 39, Low = 40;
inline constexpr int Num20 = 41, Num30 = 42, Num40 = 43, Num60 = 44;
inline constexpr int InvalidValue = 45;
inline constexpr int KeyPresetDefault = 46, PadPresetDefault = 47, MousePresetDefault = 48;
inline constexpr int Level0 = 49, Level5 = 54, Level10 = 59;
inline constexpr int OPMovie1 = 60, OPMovie7 = 66;
inline constexpr int Reserved = 67, Reserved2 = 68;
inline constexpr int UIScaleMin = 69, UIScaleSmall = 70, UIScaleNormal = 71, UIScaleBig = 72, UIScaleMax = 73;
inline constexpr int CustomSetting = 74;
inline constexpr int Scale0_0 = 75, Scale0_8 = 76, Scale0_9 = 77, Scale0_95 = 78, Scale1_0 = 79, Scale1_2 = 80,
                     Scale1_35 = 81, Scale1_6 = 82, Scale2_0 = 83, Scale2_3 = 84, Scale2_6 = 85, Scale2_9 = 86,
                     Scale3_2 = 87;
}  // namespace vocab

// The position of a word as the reader stores it: the last equal word wins ("reserved" is 68)
// and "InvalidValue" is never a result. -1 when the word is not in the vocabulary.
int VocabularyPosition(std::string_view word);
// The word at a position; empty outside the vocabulary.
std::string_view VocabularyWord(int position);

// The settings of the file, in file order. The index is also the index into
// ProfileSettings::environment.
enum EnvKey : int {
  kVersionNum, kMonitor, kScreenMode, kScreenSize, kFrameRate, kGamma, kVSync, kScreenSaver, kOpeningMovie,
  kOPMovieToPlay, kEndLauncherToGameStart, kUIScale, kUIScaleValue, kUIScaleParty, kUIScalePartyValue, kUseTSF,
  kGraphicPreset, kDrawObjMax, kLODAnimation, kFXAA, kDOF_Bloom, kGlare, kGlareEffect, kMRT, kFootVFX, kShadow,
  kShadowBlur, kCloudShadow, kBonePhysics, kUseEventObjNum, kNormalMap, kKeyboardPresetType, kPadPresetType,
  kMousePresetType,
  kEnvKeyCount
};
static_assert(kEnvKeyCount == 34);

extern const std::array<std::string_view, kEnvKeyCount> kEnvKeyNames;
// The three preset keys hold the registration number of the chosen preset, never a vocabulary
// position. Until a preset is applied they hold this mark, which no preset is ever chosen by (the
// reader never stores a registration number of 45): the writer then names the list's default
// preset, or with no list loaded the "...PresetDefault" word.
inline constexpr int32_t kNoPresetChosen = vocab::InvalidValue;
// Default vocabulary positions (kNoPresetChosen for the preset keys).
extern const std::array<int32_t, kEnvKeyCount> kEnvDefaults;

// Keys 17 (DrawObjMax) to 30 (NormalMap) for a graphic preset; false for a word that is no preset.
bool GraphicPresetValues(int preset, std::array<int32_t, kNormalMap - kDrawObjMax + 1>& values);

// Versions of the file whose values are read; any other version keeps only the preset choices.
bool KnownEnvironmentVersion(std::string_view version);

inline constexpr char kEnvironmentOptionFile[] = "EnvironmentOption.win32.xml";

}  // namespace vlm
