#pragma once
// Binds the generated keyword lists and member tables to the object types, with the evaluation
// of the members that series, samples and matrices own. Called once at start-up, before any
// command runs.
void register_object_type_vocabulary();
