#pragma once
// How an animation moves two observation ranges over a page: the axis range (what the horizontal
// axis spans) and the data range (what is drawn). The animation knows its kind, the
// increments, the first frame's ranges and where the animation starts and ends; it steps the
// ranges one frame at a time and checks that its settings make sense. Positions are 0-based
// observation numbers of the page.
#include <functional>
#include <string>

#include "core/errors/error_codes.h"

enum AnimationKind : int { kAnimExpanding = 0, kAnimMoving, kAnimExpandingMoving, kAnimCustom };

// The kind an option word names ("EXP", "MOVING", ...); -1 for any other word.
int animation_kind_of_word(const std::string& upperWord);

// The page the positions live on: their number, its frequency code (as the page's calendar
// numbers them) and the texts of positions both ways (-1 for a text that names none).
struct AnimationCalendar {
  int count = 0;
  int frequencyCode = -1;
  std::function<std::string(int)> text;
  std::function<int(const std::string&)> position;
};

// The current positions of an animation: the data range (the window), the axis range (the
// selection) and the animation range, clamped to the page when a setter asks for it.
struct AnimationPositions {
  int dataStart = 0, dataEnd = 0, axisStart = 0, axisEnd = 0, animStart = 0, animEnd = 0;
};

class AnimationSampleSpec {
public:
  // Over a calendar with starting positions (the graph's sample as both ranges and as the
  // animation range): increments from the page frequency, kind moving window.
  AnimationSampleSpec(AnimationCalendar calendar, const AnimationPositions& start);

  int Kind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  int FramesPerSecond() const { return framesPerSecond_; }
  // Limited to 1 ... 100: the frame delay divides by it.
  void SetFramesPerSecond(int fps);
  const AnimationPositions& Positions() const { return pos_; }
  const AnimationCalendar& Calendar() const { return calendar_; }

  void InitRanges(int animStart, int animEnd);
  void FirstFrame();
  // One forward step; *ended (when given) is set when the step changed nothing.
  void NextFrame(bool* ended);
  // Frames from the first to the one whose step reports the end, plus one; leaves the
  // specification on its last frame.
  int FrameCount();

  // The effective per-frame increments of the current kind.
  int DataStartInc() const;
  int DataEndInc() const;
  int AxisStartInc() const;
  int AxisEndInc() const;

  int AxisInc() const { return axisInc_; }
  void SetAxisInc(int v) { axisInc_ = v; }
  int DataInc() const { return dataInc_; }
  void SetDataInc(int v) { dataInc_ = v; }
  void SetCustomIncrements(const int* dataStart, const int* dataEnd, const int* axisStart, const int* axisEnd);

  void SetAnimStart(int p) { pos_.animStart = p; }
  void SetAnimEnd(int p) { pos_.animEnd = p; }

  // The current kind's first-frame ranges.
  struct Initial {
    int dataStart = 0, dataEnd = 0, axisStart = 0, axisEnd = 0;
  };
  const Initial& InitialRanges() const { return initial_[kind_]; }
  Initial& MutableInitialRanges() { return initial_[kind_]; }

  // False with the failed check's message as the thread's error (kErrNamedMessage).
  bool ValidateRanges(int kind) const;

  // The "start end" sample text of the axis range.
  std::string AxisSampleText() const;

private:
  struct Saved {
    int axisStart = 0, axisEnd = 0, dataStart = 0, dataEnd = 0, animStart = 0, animEnd = 0;
  };
  int Clamp(int p) const;
  int Limit() const;

  AnimationCalendar calendar_;
  AnimationPositions pos_;
  int kind_ = kAnimMoving;
  int framesPerSecond_ = 4;
  int pageCount_ = 0;
  int axisWidth_ = 1;
  int dataStartInc_ = 1, dataEndInc_ = 1;
  int axisStartInc_ = 1, axisEndInc_ = 1;
  int axisInc_ = 1, dataInc_ = 1;
  Saved saved_[4];
  Initial initial_[4];
};

// The animation options of a save or animate command, each kept only when given.
struct AnimationOptions {
  int kind = kAnimMoving;
  std::string startText, endText;
  std::string dataStartText, dataEndText, axisStartText, axisEndText;
  bool hasFps = false, hasAxisRange = false, hasDataRange = false, hasAxisInc = false, hasDataInc = false;
  bool hasAxisStartInc = false, hasAxisEndInc = false, hasDataStartInc = false, hasDataEndInc = false;
  int fps = 4, axisRange = 0, dataRange = 0, axisInc = 0, dataInc = 0;
  int axisStartInc = 0, axisEndInc = 0, dataStartInc = 0, dataEndInc = 0;

  // Takes an upper-cased key and value when the key is one of the animation keys (FPS, ANS,
  // ANE, the increment, range and position keys); false for any other key.
  bool Read(const std::string& key, const std::string& value);
  // Applies the options to a specification in the order the animation commands use; false with
  // the thread's error set for a start or end outside the page.
  bool ApplyTo(AnimationSampleSpec& spec) const;
};
