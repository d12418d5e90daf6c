#pragma once
// The lines of an equation's default view while it has no estimates, its specification (the view
// commands show and freeze them as the lines of a text view); registered at start-up.
void register_equation_view_lines();
