#pragma once
// The creators of the data kinds: value maps, string vectors, and the samples and groups of the
// current workfile page (error 20 without one).
void register_data_kind_creators();
