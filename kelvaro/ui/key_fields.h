// The fields of a value page that each show one setting as it is, bound by the setting's name in
// the table of keys (config_schema.h): the kind, the bounds, the arrows' steps and the warning of
// a field all come from its key's row.
//
//   key's kind                    control           member
//   Switch                        check box         int, 1 ticked = on
//   Integer, Digits               edit              int (Min .. Max refused outside when bounded)
//   Real                          edit              double
//   Word                          drop-down list    int, the item's index = the value
//   Text and the other texts      edit              std::string, Windows-1252
//
// A page lists its fields in the order of its exchange; what it shows in a way of its own (a
// radio group, a list filled from the model, a box that shows a switch inverted) stands between
// them as a step of its own (OwnStep), which the page loads and stores by hand.
#pragma once

#include <climits>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "kelvaro/config/config_schema.h"
#include "kelvaro/config/configuration.h"
#include "kelvaro/ui/field_step.h"
#include "kelvaro/ui/field_warnings.h"
#include "uikit/dialog.h"

namespace kelvaro {

template <class Page>
struct sKeyField {
  using Member = std::variant<std::string Page::*, int Page::*, double Page::*>;
  const char* Key = nullptr;  // the setting's name; nullptr: the page's own step
  int Control = 0;
  Member Value = static_cast<int Page::*>(nullptr);
  int Arrows = 0;  // the up-down control that steps the field inside the key's Steps; 0: none
  void (Page::*Own)(uikit::DataExchange&) = nullptr;
  const config::sSettingKey* Setting = nullptr;  // the key's row, set by KeyFields
};

// A step of the page's own in the exchange.
template <class Page>
sKeyField<Page> OwnStep(void (Page::*step)(uikit::DataExchange&)) {
  sKeyField<Page> field;
  field.Own = step;
  return field;
}

// An open end of a range as a bound of an int field: the end of int's range.
inline int IntEnd(double end) {
  if (end <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (end >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(end);
}

// The fields with their keys' rows looked up. A name that is no setting, or a member of the wrong
// type for its key, throws std::logic_error: a fault of the page's list, found by any test that
// opens the page.
template <class Page>
std::vector<sKeyField<Page>> KeyFields(std::initializer_list<sKeyField<Page>> list) {
  using config::eValueKind;
  std::vector<sKeyField<Page>> fields(list);
  for (sKeyField<Page>& field : fields) {
    if (!field.Key) continue;
    field.Setting = &config::SettingKey(field.Key);
    const eValueKind kind = field.Setting->Kind;
    const bool number = kind == eValueKind::Switch || kind == eValueKind::Integer || kind == eValueKind::Digits ||
                        kind == eValueKind::Word;
    const bool fits = number                      ? std::holds_alternative<int Page::*>(field.Value)
                      : kind == eValueKind::Real  ? std::holds_alternative<double Page::*>(field.Value)
                      : kind == eValueKind::Fixed ? false
                                                  : std::holds_alternative<std::string Page::*>(field.Value);
    if (!fits) throw std::logic_error(std::string("the field of ") + field.Key + " holds no value of its kind");
  }
  return fields;
}

// Every field's exchange in the list's order; a failing one ends it (uikit::DataExchange).
template <class Page>
void ExchangeKeyFields(uikit::DataExchange& dx, Page& page, const std::vector<sKeyField<Page>>& fields) {
  using config::eValueKind;
  for (const sKeyField<Page>& field : fields) {
    if (field.Own) {
      (page.*field.Own)(dx);
      continue;
    }
    const config::sSettingKey& key = *field.Setting;
    switch (key.Kind) {
      case eValueKind::Switch:
        dx.Check(field.Control, page.*std::get<int Page::*>(field.Value));
        break;
      case eValueKind::Integer:
      case eValueKind::Digits:
        if (key.Min == INT_MIN && key.Max == INT_MAX) {
          dx.Int(field.Control, page.*std::get<int Page::*>(field.Value));
        } else {
          dx.Int(field.Control, page.*std::get<int Page::*>(field.Value), key.Min, key.Max);
        }
        break;
      case eValueKind::Word:
        dx.ComboIndex(field.Control, page.*std::get<int Page::*>(field.Value));
        break;
      case eValueKind::Real:
        dx.Real(field.Control, page.*std::get<double Page::*>(field.Value));
        break;
      default:
        dx.TextCp1252(field.Control, page.*std::get<std::string Page::*>(field.Value));
        break;
    }
  }
}

// The members from the model (a switch: 1 when on) and the model from the members (on when 1).
template <class Page>
void LoadKeyFields(Page& page, const std::vector<sKeyField<Page>>& fields, const sConfiguration& c) {
  for (const sKeyField<Page>& field : fields) {
    if (!field.Setting) continue;
    const config::sFieldRef from = field.Setting->Field(const_cast<sConfiguration&>(c));
    if (from.Switch) {
      page.*std::get<int Page::*>(field.Value) = *from.Switch ? 1 : 0;
    } else if (from.Number) {
      page.*std::get<int Page::*>(field.Value) = *from.Number;
    } else if (from.Real) {
      page.*std::get<double Page::*>(field.Value) = *from.Real;
    } else {
      page.*std::get<std::string Page::*>(field.Value) = *from.Text;
    }
  }
}

template <class Page>
void StoreKeyFields(const Page& page, const std::vector<sKeyField<Page>>& fields, sConfiguration& c) {
  for (const sKeyField<Page>& field : fields) {
    if (!field.Setting) continue;
    const config::sFieldRef to = field.Setting->Field(c);
    if (to.Switch) {
      *to.Switch = page.*std::get<int Page::*>(field.Value) == 1;
    } else if (to.Number) {
      *to.Number = page.*std::get<int Page::*>(field.Value);
    } else if (to.Real) {
      *to.Real = page.*std::get<double Page::*>(field.Value);
    } else {
      *to.Text = page.*std::get<std::string Page::*>(field.Value);
    }
  }
}

// One click on a field's arrows (StepField inside its key's Steps).
template <class Page>
void StepKeyField(Page& page, const sKeyField<Page>& field, int delta) {
  const config::sRange& steps = field.Setting->Steps;
  if (std::holds_alternative<double Page::*>(field.Value)) {
    StepField(page, field.Control, delta, page.*std::get<double Page::*>(field.Value), 0.01, steps.High, steps.Low);
  } else {
    StepField(page, field.Control, delta, page.*std::get<int Page::*>(field.Value), 1, IntEnd(steps.High),
              IntEnd(steps.Low));
  }
}

// In the page's constructor: each field's arrows, and the warning of a number outside its key's
// usual range (sKey::Called) when the field is left. fields must outlive the page.
template <class Page>
void ConnectKeyFields(Page& page, const std::vector<sKeyField<Page>>& fields) {
  for (const sKeyField<Page>& field : fields) {
    if (!field.Setting) continue;
    if (field.Arrows) page.OnUpDown(field.Arrows, [&page, &field](int delta) { StepKeyField(page, field, delta); });
    const config::sSettingKey& key = *field.Setting;
    if (key.Called) WarnOutsideWhenLeft(page, field.Control, key.Called, key.Steps.Low, key.Steps.High);
  }
}

}  // namespace kelvaro
