#pragma once
// Object members in matrix expressions: obj.@member and obj.@member(a [, b]) (node kinds 263 to
// 265 and 298). The member's value comes from the object's attribute operation.
#include "lang/command/matrix_eval.h"

ObjectRef eval_object_member(Node& node);
