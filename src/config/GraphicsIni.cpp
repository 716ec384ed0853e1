/*
 * Turns the player's environment options into the game's graphics ini text, written as config.ini
 * with CRLF line ends, and keeps the screen size and interface scale in line with the monitor. The
 * seven-row size table drives most of it. FindResolution maps a size word to its row, the two
 * scale tables map a row's scale class and a level to a scale word, and BuildResolutionLists
 * filters the rows against the modes that QueryModes reports. At start-up CheckScreenSizeOnStart
 * loads the options, lowers a size the display cannot show and reports it, then
 * CheckVirtualFullScreenUIScale corrects the frameless mode's scales, using profile ints so each
 * correction is reported only once.
 */
#include "config/GraphicsIni.h"

#include <algorithm>
#include <string>

#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "base/Utf.h"
#include "config/GameConfig.h"
#include "platform/Platform.h"
#include "core/Etp.h"

namespace vlm {

using namespace vocab;

// The rows grow in width and height from first to last. GetResolutionEntry walks them backwards to
// get the largest fit, and the lists built from them keep this order. The last column is the scale
// class: 1 up to 1600x900, 2 for 1080 and 1440, and 3 for 2160. No row has class 0.
const std::array<ResolutionEntry, 7> kResolutionTable = {{
    {Size1280x720, 1280, 720, 1},
    {Size1360x768, 1360, 768, 1},
    {Size1366x768, 1366, 768, 1},
    {Size1600x900, 1600, 900, 1},
    {Size1920x1080, 1920, 1080, 2},
    {Size2560x1440, 2560, 1440, 2},
    {Size3840x2160, 3840, 2160, 3},
}};

// Linear search. It returns nullptr for any position that has no row, such as every 4:3 size.
const ResolutionEntry* FindResolution(int position) {
  for (const auto& e : kResolutionTable)
    if (e.position == position) return &e;
  return nullptr;
}

namespace {

// Columns: UIScale_Min, _Small, _Normal, _Big, _Max.
constexpr int kInterfaceScale[4][5] = {
    {Scale0_0, Scale0_8, Scale1_0, Scale0_0, Scale0_0},
    {Scale0_0, Scale0_95, Scale1_2, Scale1_35, Scale0_0},
    {Scale0_0, Scale1_0, Scale1_2, Scale1_6, Scale0_0},
    {Scale2_0, Scale2_3, Scale2_6, Scale2_9, Scale3_2},
};
constexpr int kPartyScale[4][5] = {
    {Scale1_0, Scale1_0, Scale1_0, Scale1_0, Scale1_0},
    {Scale1_0, Scale0_9, Scale1_0, Scale1_2, Scale1_0},
    {Scale1_0, Scale0_8, Scale1_0, Scale1_2, Scale1_0},
    {Scale1_0, Scale0_8, Scale1_0, Scale1_2, Scale1_0},
};

// Returns Scale0_0 when the class is outside 0..3 or the level is outside UIScaleMin..UIScaleMax,
// so CustomSetting also reads as Scale0_0. The column is the level minus UIScaleMin. For example,
// class 2 at UIScaleNormal reads column 2 and gives Scale1_2.
int Lookup(const int (&table)[4][5], int scaleClass, int level) {
  if (scaleClass < 0 || scaleClass > 3 || level < UIScaleMin || level > UIScaleMax) return Scale0_0;
  return table[scaleClass][level - UIScaleMin];
}

// Any value other than Enable, unknown ones included, writes "Disable".
const char* EnDis(int value) { return value == Enable ? "Enable" : "Disable"; }

// Lower-cases the X of the size word to form the DisplayMode value, e.g. "Windowed_" followed by
// the lowered word.
std::string SizeText(int position) {
  std::string s(VocabularyWord(position));
  std::replace(s.begin(), s.end(), 'X', 'x');
  return s;
}

// "1920 X 1080" for the message; sizes outside 800X600..3840X2160 read as the smallest.
std::u16string SizeLabel(int position) {
  std::string_view word = VocabularyWord(position >= Size800x600 && position <= Size3840x2160 ? position
                                                                                               : Size640x480);
  const size_t x = word.find('X');
  return AsciiToU16(std::string(word.substr(0, x)) + " X " + std::string(word.substr(x + 1)));
}

// Only the first "%s" is replaced. A text without one comes back unchanged.
std::u16string FormatWithString(std::u16string text, const std::u16string& value) {
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

int InterfaceScale(int scaleClass, int level) { return Lookup(kInterfaceScale, scaleClass, level); }
int PartyScale(int scaleClass, int level) { return Lookup(kPartyScale, scaleClass, level); }

bool IsFourByThree(int p) {
  return (p >= Size640x480 && p <= 10) || p == 15 || p == 20 || p == 22 || (p >= 24 && p <= Size1600x1200);
}

// ---------------------------------------------------------------------------------------------

DisplayModeInfo GameConfig::QueryModes() {
  // An injected displayModes port takes precedence over the platform's one.
  return (displayModes ? *displayModes : PlatformDisplayModes()).QueryDisplayModes();
}

int GameConfig::ScaleForClass(int scaleClass, int level) { return InterfaceScale(scaleClass, level); }

bool GameConfig::GetResolutionEntry(ResolutionEntry& entry) {
  // The frameless mode ignores the stored kScreenSize and derives the row from the monitor. It
  // returns false only when the monitor is smaller than 1280x720, the smallest row.
  if (Env(kScreenMode) == NonFrameWindow) {
    // The virtual full screen covers the monitor: the largest table size that fits it.
    const DisplayMode m = QueryModes().monitor;
    for (auto it = kResolutionTable.rbegin(); it != kResolutionTable.rend(); ++it) {
      if (it->width <= m.width && it->height <= m.height) {
        entry = *it;
        return true;
      }
    }
    return false;
  }
  // In every other mode the stored size must be a table row, so a 4:3 size gives false.
  if (const ResolutionEntry* e = FindResolution(Env(kScreenSize))) {
    entry = *e;
    return true;
  }
  return false;
}

// Sizes without a row leave the options untouched. Otherwise the interface level becomes Normal
// with that class's value, and the party level becomes Big with a fixed Scale1_2, which matches
// the Big column of kPartyScale for classes 1..3.
void GameConfig::ResetUIScaleForResolution(int position) {
  const ResolutionEntry* e = FindResolution(position);
  if (!e) return;
  Env(kUIScale) = UIScaleNormal;
  Env(kUIScaleValue) = InterfaceScale(e->scaleClass, UIScaleNormal);
  Env(kUIScaleParty) = UIScaleBig;
  Env(kUIScalePartyValue) = Scale1_2;
}

void GameConfig::BuildResolutionLists() {
  const DisplayModeInfo info = QueryModes();
  windowSizes.clear();
  fullScreenSizes.clear();
  for (const auto& e : kResolutionTable) {
    // A window only has to fit the monitor, while a full-screen size needs an adapter mode of
    // exactly that width and height.
    if (e.width <= info.monitor.width && e.height <= info.monitor.height) windowSizes.push_back(e.position);
    const bool listed = std::any_of(info.modes.begin(), info.modes.end(), [&e](const DisplayMode& m) {
      return m.width == e.width && m.height == e.height;
    });
    if (listed) fullScreenSizes.push_back(e.position);
  }
  // Neither list is ever left empty: 1280x720 is added even when the display cannot show it.
  if (windowSizes.empty()) windowSizes.push_back(Size1280x720);
  if (fullScreenSizes.empty()) fullScreenSizes.push_back(Size1280x720);
}

// Returns the new size only when the size was lowered. A size that is already allowed, the
// frameless mode, any other mode and a silent raise all return InvalidValue, which
// CheckScreenSizeOnStart reads as nothing to report.
int GameConfig::FitScreenSizeToDisplay() {
  BuildResolutionLists();
  const int mode = Env(kScreenMode);
  const std::vector<int>* list = mode == NormalWindow ? &windowSizes : mode == FullScreen ? &fullScreenSizes : nullptr;
  if (!list) return InvalidValue;
  const int size = Env(kScreenSize);
  if (std::find(list->begin(), list->end(), size) != list->end()) return InvalidValue;
  // The result is the last listed position below the stored one. For example, in window mode on a
  // 1600x900 monitor a stored Size1920x1080 is not listed, and smaller ends as the last of the
  // four rows up to Size1600x900 whose position is lower.
  int smaller = -1;
  for (const int p : *list)
    if (p < size) smaller = p;
  if (smaller >= 0) {
    Env(kScreenSize) = smaller;
    ResetUIScaleForResolution(smaller);
    return smaller;
  }
  // Below every allowed size: raised without telling the player.
  Env(kScreenSize) = list->front();
  ResetUIScaleForResolution(list->front());
  return InvalidValue;
}

// Builds the text with '\n' line ends, which WriteGraphicsIni turns into CRLF. Each line() call
// appends its two parts and a newline. Only Env is read, apart from the row lookup for an unset
// interface scale.
std::string GameConfig::GraphicsIniText() {
  std::string t;
  auto line = [&t](std::string_view a, std::string_view b = {}) {
    t += a;
    t += b;
    t += '\n';
  };
  const int mode = Env(kScreenMode);
  int size = Env(kScreenSize);

  line("[Application]");
  line("start=GameStart");
  if (mode == NormalWindow) {
    line("DisplayMode=Windowed_", SizeText(size));
  } else if (mode == NonFrameWindow) {
    line("DisplayMode=Windowed_NoFrame");
    // The frameless mode writes no size in DisplayMode, and the aspect lines below are chosen as
    // for the 1280x720 row.
    size = Size1280x720;
  } else if (mode == FullScreen) {
    line("DisplayMode=FullScreen_", SizeText(size));
  } else {
    line("DisplayMode=");
  }
  // A size that is neither 4:3 nor within 1280x720..3840x2160 gets no aspect line at all.
  if (IsFourByThree(size)) {
    line("RenderingAspect=4:3");
    line("AspectSolution=LetterBox");
  } else if (size >= Size1280x720 && size <= Size3840x2160) {
    line("RenderingAspect=16:9");
  }
  static constexpr std::string_view kFps[] = {"20", "30", "60", "120", "240"};
  const int fps = Env(kFrameRate);
  // The Fps words are indexed from Fps20, so Fps60 writes "60". A value outside Fps20..Fps240
  // writes an empty "FPS=".
  line("FPS=", fps >= Fps20 && fps <= Fps240 ? kFps[fps - Fps20] : "");
  line("VSyncWait=", EnDis(Env(kVSync)));
  if (Env(kUseTSF) == Enable) line("TSF_Mode=Enable");

  line("[Graphics]");
  line("FXAAMode=", EnDis(Env(kFXAA)));
  const int shadow = Env(kShadow);
  // High, Middle and Low write 1024, 512 and 0. Any other value leaves the value empty.
  line("ShadowResolution=", shadow == High ? "1024" : shadow == Middle ? "512" : shadow == Low ? "0" : "");
  line("ShadowBlurMode=", EnDis(Env(kShadowBlur)));
  line("CloudShadowMode=", EnDis(Env(kCloudShadow)));
  const int draw = Env(kDrawObjMax);
  line("ChrDisplayNumber=", draw >= Num20 && draw <= Num60 ? VocabularyWord(draw) : "");
  const int lod = Env(kLODAnimation);
  // The digit is the distance from High, so High writes "0" to both the distance and the interval.
  // A value outside High..Low writes a bare empty line instead.
  if (lod >= High && lod <= Low) {
    const std::string n(1, static_cast<char>('0' + (lod - High)));
    line("AnimLodDistance=", n);
    line("AnimLodInterval=", n);
  } else {
    line("");
  }
  if (Env(kFootVFX) == Disable) line("DisableFootEffect=");
  if (Env(kBonePhysics) == Disable) line("DisableBonePhysicsOptimize=");
  line("DepthOfFieldMode=", EnDis(Env(kDOF_Bloom)));
  line("DepthGlareMode=", EnDis(Env(kGlare)));
  line("GodRayMode=", EnDis(Env(kGlare)));
  if (Env(kGlareEffect) == Disable) line("DisableGlareEffect");
  // A gamma word other than Level0..Level10 (the launcher never stores one) gets the default
  // Level5 factor.
  static constexpr std::string_view kGammaFactor[] = {"2",   "0.3", "0.47", "0.64", "0.81", "1.0",
                                                "1.4", "1.8", "2.2",  "2.6",  "3.0"};
  const int gamma = Env(kGamma);
  line("Gamma=", gamma >= Level0 && gamma <= Level10 ? kGammaFactor[gamma - Level0] : kGammaFactor[Level5 - Level0]);
  line("ScreenSaver=", EnDis(Env(kScreenSaver)));
  // The depth texture line is written only when neither DOF/Bloom nor glare is enabled.
  if (Env(kDOF_Bloom) != Enable && Env(kGlare) != Enable) line("DepthTextureMode=", EnDis(Env(kMRT)));

  int uiScale = Env(kUIScaleValue);
  // Scale0_0 stands for a scale not yet chosen, so the Normal level of the current row's class is
  // written. For example, full screen at 2560x1440 gives class 2 and Scale1_2. With no row the
  // word stays Scale0_0.
  if (uiScale == Scale0_0) {
    ResolutionEntry e;
    uiScale = GetResolutionEntry(e) ? ScaleForClass(e.scaleClass, UIScaleNormal) : Scale0_0;
  }
  line("UIScale=", VocabularyWord(uiScale));
  const int party = Env(kUIScalePartyValue);
  // An unset party scale writes Scale1_2, the Big value that ResetUIScaleForResolution stores.
  line("UIScaleParty=", VocabularyWord(party == Scale0_0 ? Scale1_2 : party));
  // The level digit is the position counted from UIScale_Min (CustomSetting is 5). A word outside
  // those levels, which the launcher never stores, writes the default level.
  auto level = [](int position, int fallback) {
    // For example, UIScaleNormal writes "2" and CustomSetting writes "5".
    const int p = position >= UIScaleMin && position <= CustomSetting ? position : fallback;
    return std::string(1, static_cast<char>('0' + (p - UIScaleMin)));
  };
  line("UIScaleLevel=", level(Env(kUIScale), UIScaleNormal));
  line("UIScalePartyLevel=", level(Env(kUIScaleParty), UIScaleBig));
  line("UseCharDispNumForEvent=", EnDis(Env(kUseEventObjNum)));
  line("NormalMapMode=", EnDis(Env(kNormalMap)));
  return t;
}

// The folder is created first, and its result is not checked. Each '\n' is preceded by '\r' in the
// bytes. The result is the atomic write's.
bool GameConfig::WriteGraphicsIni() {
  const std::string folder = WorkFolder();
  EnsureFolder(folder);
  const std::string text = GraphicsIniText();
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() + 64);
  for (const char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(static_cast<uint8_t>(c));
  }
  // Replaced whole, so the game never starts on half a file.
  return Sys().files->WriteFileAtomic(folder + "config.ini", bytes);
}

// ---------------------------------------------------------------------------------------------

void CheckScreenSizeOnStart(GameConfig& config) {
  // The options are loaded first so the size check sees the saved ones. They are saved only when
  // the size was lowered, and the notice shows it as "W X H". The frameless scale check runs in
  // every case.
  config.LoadEnvironmentOption();
  const int lowered = config.FitScreenSizeToDisplay();
  if (lowered != InvalidValue) {
    const std::u16string text = FormatWithString(MessageText(kMsgScreenSizeChanged), SizeLabel(lowered));
    config.SaveEnvironmentOption();
    ShowNotice(text, true);
  }
  CheckVirtualFullScreenUIScale(config);
}

// Outside the frameless mode, or when no row fits, the current levels are recorded as both the
// window and the previous levels. A later frameless start can then tell whether its levels are
// still the window ones and whether they were already reported.
void CheckVirtualFullScreenUIScale(GameConfig& config) {
  ResolutionEntry entry;
  if (config.Env(kScreenMode) != NonFrameWindow || !config.GetResolutionEntry(entry)) {
    WriteProfileInt(u"General", u"WindowUIScale", config.Env(kUIScale));
    WriteProfileInt(u"General", u"PrevUIScale", config.Env(kUIScale));
    WriteProfileInt(u"General", u"WindowUIPartyScale", config.Env(kUIScaleParty));
    WriteProfileInt(u"General", u"PrevUIPartyScale", config.Env(kUIScaleParty));
    return;
  }
  const int windowScale = GetProfileInt(u"General", u"WindowUIScale", -1);
  const int windowParty = GetProfileInt(u"General", u"WindowUIPartyScale", -1);
  const int prevScale = GetProfileInt(u"General", u"PrevUIScale", -1);
  const int prevParty = GetProfileInt(u"General", u"PrevUIPartyScale", -1);

  const int c = entry.scaleClass;
  // A level that the class does not offer becomes Normal, as does any level outside the table's
  // range. For class 1 these are UIScaleMin and UIScaleMax, whose entries are Scale0_0.
  if (InterfaceScale(c, config.Env(kUIScale)) == Scale0_0) {
    config.Env(kUIScale) = UIScaleNormal;
    config.Env(kUIScaleValue) = InterfaceScale(c, UIScaleNormal);
  }
  const int partyDefault = c == 0 ? UIScaleNormal : UIScaleBig;
  const int party = config.Env(kUIScaleParty);
  // Class 0 allows only the Normal party level, and the other classes allow Small..Big. For
  // example, class 3 with party Max becomes Big with PartyScale(3, Big), which is Scale1_2.
  const bool partyAllowed = c == 0 ? party == UIScaleNormal : (party >= UIScaleSmall && party <= UIScaleBig);
  if (!partyAllowed) {
    config.Env(kUIScaleParty) = partyDefault;
    config.Env(kUIScalePartyValue) = PartyScale(c, partyDefault);
  }

  const int L = config.Env(kUIScale);
  const int P = config.Env(kUIScaleParty);
  // A missing profile key reads -1 and so never matches a level. Unchanged default levels that
  // equal the window ones are not reported.
  if (windowScale == L && windowParty == P && L == UIScaleNormal && P == partyDefault) return;
  if (prevScale == L && prevParty == P) return;  // this correction was already reported

  // Both values are rewritten from the corrected levels before the save, and the levels are then
  // recorded as reported.
  config.Env(kUIScaleValue) = InterfaceScale(c, L);
  config.Env(kUIScalePartyValue) = PartyScale(c, P);
  config.SaveEnvironmentOption();
  WriteProfileInt(u"General", u"PrevUIScale", L);
  WriteProfileInt(u"General", u"PrevUIPartyScale", P);
  ShowNotice(MessageText(kMsgVirtualFullScreenScale), true);
}

}  // namespace vlm
