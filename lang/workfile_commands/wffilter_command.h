#pragma once
// WFFILTER: the object filter of the current page (which objects its object list shows).
void register_wffilter_command();
