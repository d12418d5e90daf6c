/*
 * Registers the function families with the dispatch once per program run, however often it is
 * called.
 */
#include "lang/command/matrix_functions.h"

void register_matrix_function_families() {
  // The initialiser of a function-local static runs on the first call only, and C++ makes other
  // threads wait until it has finished. A new family needs its own call in this list, or its
  // functions stay unknown to the dispatch.
  static const bool registered = [] {
    register_statistics_functions();
    register_numeric_functions();
    register_routing_functions();
    register_linear_algebra_functions();
    register_creation_functions();
    register_running_functions();
    register_covariance_functions();
    register_ordering_functions();
    register_placement_functions();
    register_decomposition_functions();
    register_factorisation_functions();
    register_polynomial_functions();
    register_conversion_functions();
    register_scaling_functions();
    register_selection_functions();
    register_financial_functions();
    register_date_functions();
    register_text_search_functions();
    register_string_functions();
    register_environment_functions();
    register_shape_functions();
    register_multivariate_functions();
    register_accuracy_functions();
    register_program_option_functions();
    register_listing_functions();
    return true;
  }();
  (void)registered;
}
