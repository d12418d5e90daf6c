/*
 * Steps a data range and an axis range over a page frame by frame, from settings read out of
 * option texts. AnimationOptions collects keys through Read, and ApplyTo writes them into an
 * AnimationSampleSpec, whose constructor has already derived increments and first-frame ranges
 * from the page frequency. ValidateRanges should pass before stepping starts; FirstFrame then
 * loads the current kind's initial range into pos_, and NextFrame advances pos_ until a step
 * changes nothing. Everything that steps shares pos_ and axisWidth_, so counting frames also moves
 * the animation.
 */
#include "output/graph_commands/graph_animation_spec.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/vstring.h"

namespace {

// The axis step of the preset kinds by frequency code (20-year ... secondly, undated 39): a
// number of positions, 0 for the frequencies that take 1 or 2 by width and -1 for those that
// take a share of the page.
int frequency_step(int code) {
  static const int kSteps[40] = {5,  10, -1, -1, -1, -1, 0,  25, -1, 5,  10, 0,  4,  12, 6,  0,  -1, 4,  5,  7,
                                 0,  3,  4,  6,  8,  12, 24, 12, 3,  4,  6,  12, 30, 60, 0,  4,  6,  12, 60, -1};
  return code >= 0 && code < 40 ? kSteps[code] : -1;
}

// Text without a leading number gives 0 and trailing characters are ignored, so "12x" reads as 12.
int int_value(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// Returns false so that a check can set its message and leave in one statement.
bool fail(const char* message) {
  SetErrorText(kErrNamedMessage, vstring(message), vstring());
  return false;
}

// The span is computed in 64 bits because end - start + 1 can overflow an int: -1 to INT_MAX spans
// INT_MAX + 2 positions and is refused.
bool span_fits(int start, int end) {
  const long long span = static_cast<long long>(end) - start + 1;
  return span >= INT_MIN && span <= INT_MAX;
}

}  // namespace

int animation_kind_of_word(const std::string& w) {
  if (w == "EXP" || w == "EXPANDING") return kAnimExpanding;
  if (w == "MOV" || w == "MOVING") return kAnimMoving;
  if (w == "EXPMOV" || w == "EXPANDINGMOVING") return kAnimExpandingMoving;
  if (w == "CUS" || w == "CUSTOM") return kAnimCustom;
  return -1;
}

// A table step is used only when it is smaller than the starting axis width: a step of 12 holds
// for 60 observations, but 12 observations fall back to 1. Frequencies without a fixed step take
// whole-number shares of the page, so 100 positions give an axis increment of 20 and custom axis
// increments of 5. InitRanges must come last because it uses axisInc_ as the window width.
AnimationSampleSpec::AnimationSampleSpec(AnimationCalendar calendar, const AnimationPositions& start)
    : calendar_(std::move(calendar)), pos_(start) {
  pageCount_ = calendar_.count;
  axisWidth_ = std::max(1, pos_.axisEnd - pos_.axisStart + 1);
  const int c = frequency_step(calendar_.frequencyCode);
  if (c > 0) {
    axisInc_ = axisStartInc_ = axisEndInc_ = c < axisWidth_ ? c : 1;
  } else if (c == 0) {
    axisInc_ = axisStartInc_ = axisEndInc_ = axisWidth_ < 3 ? 1 : 2;
  } else {
    const int n = std::max(1, pageCount_);
    axisInc_ = n / 5;
    axisStartInc_ = axisEndInc_ = n / 20;
  }
  InitRanges(pos_.animStart, pos_.animEnd);
}

// Above 100 the whole-number delay 100 / fps used by the writers would become 0; 4 frames per
// second give 25.
void AnimationSampleSpec::SetFramesPerSecond(int fps) { framesPerSecond_ = std::clamp(fps, 1, 100); }

// The inner maximum keeps the bounds of std::clamp in order on an empty page, where the result is
// 0.
int AnimationSampleSpec::Clamp(int p) const { return std::clamp(p, 0, std::max(0, pageCount_ - 1)); }

// The last position a step may reach: the animation end, or the page end if that comes first.
int AnimationSampleSpec::Limit() const { return std::min(pos_.animEnd, pageCount_ - 1); }

// Overwrites the first-frame ranges of all four kinds, so it has to run before single positions
// are edited. With a = 0 and an increment of 12, the moving window starts as 0-11 for both ranges,
// while the expanding moving kind starts with data 0-0 inside axis 0-11. Window ends may pass the
// page here; FirstFrame clamps them. A later SetAxisInc changes the step but not these widths.
void AnimationSampleSpec::InitRanges(int a, int b) {
  const int e = std::min(b, pageCount_ - 1);
  const int w = axisInc_;
  initial_[kAnimExpanding] = {a, a, a, e};
  initial_[kAnimMoving] = {a, a + w - 1, a, a + w - 1};
  initial_[kAnimExpandingMoving] = {a, a, a, a + w - 1};
  initial_[kAnimCustom] = {a, a, a, e};
  for (int k = 0; k < 4; ++k) {
    const bool moving = k == kAnimMoving || k == kAnimExpandingMoving;
    // ValidateRanges reads only the animation bounds of this record; they are stored as passed,
    // without the page limit applied to e.
    saved_[k] = {0, moving ? w - 1 : e, 0, k == kAnimMoving ? w - 1 : 0, a, b};
  }
}

// Custom animations use their own four increments. The presets never step the data start by
// itself: expanding moves only the data end, moving steps only the axis and lets the data copy it,
// and expanding moving steps the data end and both axis ends.
int AnimationSampleSpec::DataStartInc() const { return kind_ == kAnimCustom ? dataStartInc_ : 0; }
int AnimationSampleSpec::DataEndInc() const {
  return kind_ == kAnimMoving ? 0 : kind_ == kAnimCustom ? dataEndInc_ : dataInc_;
}
int AnimationSampleSpec::AxisStartInc() const {
  return kind_ == kAnimExpanding ? 0 : kind_ == kAnimCustom ? axisStartInc_ : axisInc_;
}
int AnimationSampleSpec::AxisEndInc() const {
  return kind_ == kAnimExpanding ? 0 : kind_ == kAnimCustom ? axisEndInc_ : axisInc_;
}

// A null pointer leaves that increment as it was, which lets ApplyTo set the data pair and the
// axis pair in separate calls.
void AnimationSampleSpec::SetCustomIncrements(const int* dataStart, const int* dataEnd, const int* axisStart,
                                              const int* axisEnd) {
  if (dataStart) dataStartInc_ = *dataStart;
  if (dataEnd) dataEndInc_ = *dataEnd;
  if (axisStart) axisStartInc_ = *axisStart;
  if (axisEnd) axisEndInc_ = *axisEnd;
}

// Restarts the animation, and can be called again after FrameCount or a finished run. The axis
// start is taken unclamped, and the width is recomputed because NextFrame uses it to hold the
// window inside the limit.
void AnimationSampleSpec::FirstFrame() {
  const Initial& in = initial_[kind_];
  pos_.axisStart = in.axisStart;
  pos_.dataStart = Clamp(std::max(in.dataStart, 0));
  // The moving window shows exactly its axis range; the expanding one keeps its axis end.
  pos_.dataEnd = Clamp(kind_ == kAnimMoving ? in.axisEnd : in.dataEnd);
  if (kind_ != kAnimExpanding) pos_.axisEnd = Clamp(in.axisEnd);
  axisWidth_ = pos_.axisEnd - pos_.axisStart + 1;
}

// Works from the positions before the step, so the data and axis decisions don't depend on each
// other's updates.
void AnimationSampleSpec::NextFrame(bool* ended) {
  if (ended) *ended = false;
  const AnimationPositions before = pos_;
  const int DS = pos_.dataStart, DE = pos_.dataEnd, AS = pos_.axisStart, AE = pos_.axisEnd;
  const int DSI = DataStartInc(), DEI = DataEndInc(), ASI = AxisStartInc(), AEI = AxisEndInc();
  const int L = Limit();
  // Data advance while they are short of the axis end. Once level with it, they go on only if both
  // ends have the same increment, so that the two ranges travel together.
  const bool dataMoves = ((DEI != 0 || DSI != 0) && DE < AE) || (DEI == AEI && DE == AE);
  // The axis waits until the data have reached its end, and stops at the limit.
  const bool axisMoves = (AEI != 0 || ASI != 0) && DE == AE && AE < L;
  if (dataMoves) {
    // The data end is capped by the axis end, or by its next position when the axis moves too:
    // from 10 with increment 5 and axis end 12 it goes to 12.
    int t = axisMoves ? AE + AEI : AE;
    t = std::max(std::min(t, DE + DEI), 0);
    if (std::max(DS, t) > L) t = L;
    else if (t < DS) t = DS;
    pos_.dataEnd = t;
    int s = DS + DSI;
    // The data start stays at 0 or above and never passes the new data end.
    if (std::min(s, pos_.dataEnd) < 0) s = 0;
    else if (s >= pos_.dataEnd) s = pos_.dataEnd;
    pos_.dataStart = Clamp(s);
  }
  if (axisMoves) {
    int s = AS + ASI;
    // Near the limit the start is held back to keep the window width. Window 0-11 with increment
    // 12 and limit 29 goes to 12-23, then to 18-29 instead of 24-29.
    if (std::min(s, L - axisWidth_ + 1) < 0) s = 0;
    else s = std::min(s, L - axisWidth_ + 1);
    pos_.axisStart = s;
    const int t = std::max(AE + AEI, 0);
    pos_.axisEnd = Clamp(std::max(s, t) > L ? L : std::max(s, t));
    axisWidth_ = pos_.axisEnd - pos_.axisStart + 1;
    // Only the axis moved, so the data must be placed in the new window. Without a positive data
    // increment they fill it; otherwise they restart at its left edge with their initial length,
    // so data 0-11 become 12-12 when the axis moves to 12-23 and the initial range was one
    // position.
    if (!dataMoves) {
      if (DEI < 1) {
        pos_.dataStart = pos_.axisStart;
        pos_.dataEnd = pos_.axisEnd;
      } else {
        const Initial& in = initial_[kind_];
        pos_.dataStart = pos_.axisStart;
        pos_.dataEnd = Clamp(pos_.axisStart + (in.dataEnd - in.dataStart));
      }
    }
  }
  if (ended && pos_.dataStart == before.dataStart && pos_.dataEnd == before.dataEnd &&
      pos_.axisStart == before.axisStart && pos_.axisEnd == before.axisEnd)
    *ended = true;
}

// The final call that changes nothing is counted as well: windows 0-11, 12-23 and 18-29 take three
// calls and return 4, matching the repeated last frame of the GIF. Callers need FirstFrame again
// before drawing.
int AnimationSampleSpec::FrameCount() {
  FirstFrame();
  int calls = 0;
  bool ended = false;
  while (!ended) {
    NextFrame(&ended);
    ++calls;
  }
  return 1 + calls;
}

// Checks the stored first-frame ranges, not pos_; the first failing check decides the message.
// Increments are checked only for the kinds that step by them.
bool AnimationSampleSpec::ValidateRanges(int kind) const {
  const Saved& s = saved_[kind];
  const Initial& in = initial_[kind];
  if (s.animStart > in.axisStart) return fail("Animation start cannot exceed axis start");
  if (in.axisEnd > s.animEnd) return fail("Animation end cannot preceed axis end");
  if (s.animStart > s.animEnd) return fail("Animation start cannot exceed animation end");
  if (in.axisStart > in.axisEnd) return fail("Axis end cannot be less than axis start");
  const bool expanding = kind == kAnimExpanding || kind == kAnimExpandingMoving;
  const bool moving = kind == kAnimMoving || kind == kAnimExpandingMoving;
  if (kind == kAnimExpanding && in.dataEnd < in.dataStart) return fail("Data end cannot be less than data start");
  if (expanding) {
    if (dataInc_ <= 0) return fail("Invalid data increment value");
    if (!span_fits(in.dataStart, in.dataEnd)) return fail("Invalid data range value");
  }
  if (moving) {
    if (axisInc_ <= 0) return fail("Invalid axis increment value");
    if (!span_fits(in.axisStart, in.axisEnd)) return fail("Invalid axis range value");
  }
  // Custom data must start at or after the axis start and end strictly before the axis end, so
  // equal ends fail.
  if (kind == kAnimCustom) {
    if (in.dataEnd < in.dataStart) return fail("Data end cannot be less than data start");
    if (in.dataStart >= in.axisEnd) return fail("Data start must proceed axis end");
    if (in.dataEnd >= in.axisEnd) return fail("Data end cannot exceed axis end");
    if (in.dataStart < in.axisStart) return fail("Data start cannot proceed axis start");
  }
  return true;
}

std::string AnimationSampleSpec::AxisSampleText() const {
  return calendar_.text(pos_.axisStart) + " " + calendar_.text(pos_.axisEnd);
}

// Each key has a short and a long form, and a repeated key replaces the earlier value. Numbers
// carry a separate flag because 0 is a possible value; texts have none, so an empty text counts as
// not given.
bool AnimationOptions::Read(const std::string& key, const std::string& value) {
  struct Number {
    const char* a;
    const char* b;
    bool AnimationOptions::*given;
    int AnimationOptions::*field;
  };
  static const Number kNumbers[] = {
      {"FPS", "FPS", &AnimationOptions::hasFps, &AnimationOptions::fps},
      {"AR", "AXISRANGE", &AnimationOptions::hasAxisRange, &AnimationOptions::axisRange},
      {"AI", "AXISINC", &AnimationOptions::hasAxisInc, &AnimationOptions::axisInc},
      {"DR", "DATARANGE", &AnimationOptions::hasDataRange, &AnimationOptions::dataRange},
      {"DI", "DATAINC", &AnimationOptions::hasDataInc, &AnimationOptions::dataInc},
      {"AIS", "AXISINCSTART", &AnimationOptions::hasAxisStartInc, &AnimationOptions::axisStartInc},
      {"AIE", "AXISINCEND", &AnimationOptions::hasAxisEndInc, &AnimationOptions::axisEndInc},
      {"DIS", "DATAINCSTART", &AnimationOptions::hasDataStartInc, &AnimationOptions::dataStartInc},
      {"DIE", "DATAINCEND", &AnimationOptions::hasDataEndInc, &AnimationOptions::dataEndInc}};
  for (const Number& n : kNumbers) {
    if (key == n.a || key == n.b) {
      this->*n.given = true;
      this->*n.field = int_value(value);
      return true;
    }
  }
  struct Text {
    const char* a;
    const char* b;
    std::string AnimationOptions::*field;
  };
  static const Text kTexts[] = {{"ANS", "ANIMSTART", &AnimationOptions::startText},
                                {"ANE", "ANIMEND", &AnimationOptions::endText},
                                {"AXS", "AXISSTART", &AnimationOptions::axisStartText},
                                {"AXE", "AXISEND", &AnimationOptions::axisEndText},
                                {"DS", "DATASTART", &AnimationOptions::dataStartText},
                                {"DE", "DATAEND", &AnimationOptions::dataEndText}};
  for (const Text& t : kTexts) {
    if (key == t.a || key == t.b) {
      this->*t.field = value;
      return true;
    }
  }
  return false;
}

// The kind is set first because MutableInitialRanges returns the entry of the current kind.
bool AnimationOptions::ApplyTo(AnimationSampleSpec& spec) const {
  spec.SetKind(kind);
  const AnimationCalendar& cal = spec.Calendar();
  const auto position = [&](const std::string& text) { return cal.position ? cal.position(text) : -1; };
  // An animation start or end must lie on the page.
  const auto on_page = [&](const std::string& text, int errorCode, int* at) {
    *at = position(text);
    if (*at >= 0 && *at < cal.count) return true;
    SetError(errorCode);
    return false;
  };
  int start = spec.Positions().animStart, end = spec.Positions().animEnd;
  if (!startText.empty()) {
    if (!on_page(startText, kErrAnimationStart, &start)) return false;
    spec.SetAnimStart(start);
  }
  if (!endText.empty()) {
    if (!on_page(endText, kErrAnimationEnd, &end)) return false;
    spec.SetAnimEnd(end);
  }
  // Only a start and end given together rebuild the first-frame ranges; one alone changes just the
  // position in pos_.
  if (!startText.empty() && !endText.empty()) spec.InitRanges(start, end);
  spec.SetCustomIncrements(hasDataStartInc ? &dataStartInc : nullptr, hasDataEndInc ? &dataEndInc : nullptr,
                           nullptr, nullptr);
  if (hasDataInc) spec.SetDataInc(dataInc);
  AnimationSampleSpec::Initial& in = spec.MutableInitialRanges();
  // Position texts the page cannot read give an invalid position, which the validation judges.
  if (!dataStartText.empty()) in.dataStart = position(dataStartText);
  if (!dataEndText.empty()) in.dataEnd = position(dataEndText);
  spec.SetCustomIncrements(nullptr, nullptr, hasAxisStartInc ? &axisStartInc : nullptr,
                           hasAxisEndInc ? &axisEndInc : nullptr);
  if (hasAxisInc) spec.SetAxisInc(axisInc);
  if (!axisStartText.empty()) in.axisStart = position(axisStartText);
  if (!axisEndText.empty()) in.axisEnd = position(axisEndText);
  // A range is a distance added to the start, so 11 from position 0 gives 0-11, twelve
  // observations. Coming after the position texts, it uses the final start and overrides a given
  // end.
  if (hasAxisRange) in.axisEnd = in.axisStart + axisRange;
  if (hasDataRange) in.dataEnd = in.dataStart + dataRange;
  if (hasFps) spec.SetFramesPerSecond(fps);
  return true;
}
