// The state of a Form, shared by its field accessors (form.cpp) and its run
// (form_run.cpp); not for use outside the screen layer.
#pragma once

#include <form.h>

#include <string>
#include <vector>

#include "screen/form.h"
#include "screen/screen.h"

namespace norva {

struct Form::Impl {
  std::vector<FieldDef> defs;
  std::vector<std::string> texts;  // contents while not running; hidden fields always
  Attr active{kBlack, kLightGrey};
  Attr inactive{kLightGrey, kBlack};
  int msgRow = 0;
  Attr msgAttr{kWhite, kBlack};
  std::vector<Cell> msgSaved;
  bool enterEnds = false;
  bool f10 = true;
  bool esc = true;
  KeyHook keyHook;
  LeaveHook leaveHook;
  EnterHook enterHook;

  // While running: the form library's objects.
  FORM* form = nullptr;
  std::vector<FIELD*> fields;
  WINDOW* host = nullptr;
  WINDOW* sub = nullptr;
  int current = 0;
  int gotoField = -1;
  int endKey = 0;
  bool errorShown = false;
  bool insert = true;
  // The cursor stands after the last character of a full field, where the
  // library can only show it on that character.
  bool pastEnd = false;
};

}  // namespace norva
