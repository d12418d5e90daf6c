/*
 * Copies what identifies a presented object and its view into a plain record, so the record points
 * at neither.
 */
#include "lang/command/recording_command_host.h"

#include "core/objects/nobject.h"

void RecordingCommandHost::Present(nobject& obj, const ObjectView& view) {
  Presentation p;
  p.name = obj.GetName().isNull() ? std::string() : obj.GetName().str();
  p.typeCode = obj.TypeCode();
  p.viewCode = view.code;
  p.builtTypeCode = view.built ? view.built->TypeCode() : 0;
  p.mode = view.mode;
  presented.push_back(p);
}
