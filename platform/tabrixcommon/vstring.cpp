#include "platform/tabrixcommon/vstring.h"
