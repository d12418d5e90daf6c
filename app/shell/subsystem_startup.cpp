#include "app/shell/subsystem_startup.h"

#include <clocale>

#include "app/shell/application_environment.h"
#include "app/shell/command_registration.h"
#include "core/base/freq_spec_current_page.h"
#include "core/errors/error_state.h"
#include "core/matrix/number_format.h"
#include "core/objects/db_io_specification.h"
#include "data/datasets/host_option_callback.h"
#include "data/matrix/group_matrix_conversions.h"
#include "data/workfile/match_merge/conversion_codes.h"
#include "data/merge/import_genr_hook.h"
#include "data/workfile/series/color_map_text.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/data_records.h"
#include "data/workfile/page.h"
#include "data/workfile/string_command_bindings.h"
#include "estimation/equation/equation_record.h"
#include "lang/command/freq_conv_methods.h"
#include "lang/command/series_statistics_bridge.h"
#include "lang/expr/expression_series_fill.h"
#include "lang/expr/expression_text_evaluator.h"
#include "lang/expr/object_type_registration.h"
#include "lang/expr/sample_condition_engine.h"
#include "lang/expr/series_generation.h"
#include "output/filters/save_writers.h"
#include "output/graph/records/graph_records.h"
#include "output/spool/spool_record.h"
#include "output/table_commands/theme_command.h"
#include "output/tables/cell_style_spec.h"
#include "output/tables/custom_date_formats.h"
#include "output/tables/table_record.h"
#include "platform/settings/common_settings_port.h"

void start_subsystems() {
  // Texts sort by the user's locale; numbers are read and written the same everywhere.
  std::setlocale(LC_COLLATE, "");
  configure_number_digits(15);
  InstallCommonSettingsPort();
  install_application_environment();

  set_current_page_frequency_hook([]() -> const FreqSpec* {
    const workfile* page = current_workfile();
    return page && page->Structure() ? &page->Frequency() : nullptr;
  });
  set_freq_method_word_reader(parse_freq_conv_words);
  // The import engine names conversion methods by the application's keywords and runs @genr
  // through series generation.
  set_conversion_keyword_source({[](int code, bool naVariant) { return down_method_keyword(code, naVariant ? 1 : 0).value_or(""); },
                                 [](int code) { return up_method_keyword(code); }});
  set_import_genr_evaluator([](workfile& page, const vstring& assignment, series** target) {
    nobject* assigned = generate_series(page, assignment.str(), nullptr);
    if (target) *target = dynamic_cast<series*>(assigned);
    return ErrorCode() == 0;
  });
  install_custom_date_display_reader();
  install_dataset_library_hooks();
  register_expr_sample_conditions();
  register_expression_text_evaluator();
  register_expression_series_filler();
  register_string_command_bindings();
  register_object_type_vocabulary();
  register_data_record_readers();
  // Series, groups and alpha series to and from the matrix kinds (a superset of the series-to-vector one).
  install_group_matrix_conversions();
  set_color_word_reader(&ParseColorSpec);
  register_database_io_specification();
  register_table_record_reader();
  register_spool_record_readers();
  register_filter_save_writers();
  register_graph_kind();
  register_equation_kind();
  // Whole-sample statistics of series inside matrix-language expressions.
  register_series_statistics_bridge();
  register_all_commands();
  // The window colours follow the theme the settings file keeps.
  build_startup_theme();
}
