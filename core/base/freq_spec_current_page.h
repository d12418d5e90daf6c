#pragma once
// The frequency of the current workfile page, for services below the workfile layer. The
// workfile layer installs the hook at start-up; without it (or without a page) there is none.
#include "core/base/freq_spec.h"

// Returns the current page's specification, or null without a workfile or page structure.
using CurrentPageFrequencyHook = const FreqSpec* (*)();

void set_current_page_frequency_hook(CurrentPageFrequencyHook hook);
// Null until a hook is installed, and whenever the hook finds no page.
const FreqSpec* current_page_frequency();
