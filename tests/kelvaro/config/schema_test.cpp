// The table of keys: every field of the records has its key, every key reads back what it writes
// in its own section only, and the records' equality sees every field.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "kelvaro/config/config_schema.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "test_support.h"

namespace {

using kelvaro::config::eValueKind;
using kelvaro::config::sFieldRef;
using kelvaro::config::sKey;

// The number of fields of an aggregate: the most initializers it takes (so initializers that leave
// fields out are the point, in unevaluated contexts only).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#endif
struct AnyField {
  template <class T>
  operator T() const;  // declared only: used in unevaluated contexts
};
template <class T, class... Fields>
auto Initializes(int) -> decltype(T{std::declval<Fields>()...}, std::true_type{});
template <class T, class... Fields>
std::false_type Initializes(...);
template <class T, std::size_t... I>
constexpr bool TakesFields(std::index_sequence<I...>) {
  return decltype(Initializes<T, decltype((void)I, AnyField{})...>(0))::value;
}
template <class T, std::size_t N = 0>
constexpr std::size_t FieldCount() {
  if constexpr (TakesFields<T>(std::make_index_sequence<N + 1>{})) {
    return FieldCount<T, N + 1>();
  } else {
    return N;
  }
}

TEST(ConfigSchema, EveryFieldOfARecordHasItsKey) {
  // A field added without its key would be neither written, read, compared nor described.
  EXPECT_EQ(FieldCount<sPrinter>(), kelvaro::config::PrinterKeys().size());
  EXPECT_EQ(FieldCount<sPaper>(), kelvaro::config::PaperKeys().size());
  EXPECT_EQ(FieldCount<sHeader>(), kelvaro::config::HeaderKeys().size());
  std::size_t layoutKeys = 0;
  for (const kelvaro::config::sSettingKey& key : kelvaro::config::SettingKeys()) layoutKeys += key.LayoutField != nullptr;
  EXPECT_EQ(FieldCount<sLayout>(), layoutKeys);
  // The settings, the three lists and the layout.
  EXPECT_EQ(FieldCount<sConfiguration>(), kelvaro::config::SettingKeys().size() - layoutKeys + 3 + 1);

  // And no two keys name the same field.
  sConfiguration c;
  std::set<const void*> fields;
  for (const kelvaro::config::sSettingKey& key : kelvaro::config::SettingKeys()) {
    const sFieldRef f = key.Field(c);
    const void* field = f.Text ? static_cast<const void*>(f.Text)
                        : f.Switch ? static_cast<const void*>(f.Switch)
                        : f.Number ? static_cast<const void*>(f.Number)
                                   : static_cast<const void*>(f.Real);
    EXPECT_TRUE(fields.insert(field).second) << key.Name;
  }
}

// A value other than the one the field has, in what the kind allows.
void Change(const sFieldRef& field, eValueKind kind, const std::vector<const char*>& words) {
  if (field.Text) *field.Text = *field.Text == "KV7" ? "KV8" : "KV7";
  if (field.Switch) *field.Switch = !*field.Switch;
  if (field.Number) *field.Number = kind == eValueKind::Word ? (*field.Number + 1) % static_cast<int>(words.size())
                                                             : *field.Number + 7;
  if (field.Real) *field.Real += 0.25;
}

template <class Record, class Place>
void ExpectEachKeyReadsBack(const std::vector<sKey<Record>>& keys, Place place) {
  for (const sKey<Record>& key : keys) {
    if (key.Kind == eValueKind::Fixed) continue;  // the writer writes its own value
    sConfiguration original = kvtest::SeveralModel();
    Record& record = place(original);
    Change(key.Field(record), key.Kind, key.Words);
    sConfiguration read;
    kelvaro::config::ReadConfigText(read, kelvaro::config::ConfigFileText(original));
    EXPECT_TRUE(kelvaro::config::SameValue(key.Field(place(read)), key.Field(record))) << key.Name;
    // Nothing else changed either.
    read.Printer = original.Printer;
    read.Manufacturer = original.Manufacturer;
    EXPECT_TRUE(read == original) << key.Name;
  }
}

TEST(ConfigSchema, EveryKeyReadsBackAChangedValue) {
  ExpectEachKeyReadsBack(kelvaro::config::SettingKeys(), [](sConfiguration& c) -> sConfiguration& { return c; });
  ExpectEachKeyReadsBack(kelvaro::config::PrinterKeys(), [](sConfiguration& c) -> sPrinter& { return c.Printers.GetAt(1); });
  ExpectEachKeyReadsBack(kelvaro::config::PaperKeys(), [](sConfiguration& c) -> sPaper& { return c.PaperSizes.GetAt(1); });
  ExpectEachKeyReadsBack(kelvaro::config::HeaderKeys(), [](sConfiguration& c) -> sHeader& { return c.Headers.GetAt(1); });
}

TEST(ConfigSchema, AKeyCountsOnlyInItsOwnSection) {
  // Each setting's key, written under each other section of settings, changes nothing there.
  for (const kelvaro::config::sSection& section : kelvaro::config::Sections()) {
    if (section.Kind != kelvaro::config::eSectionKind::Settings) continue;
    const std::string heading = std::string("[[[") + section.Level1 + "]]]\n[[" + section.Level2 + "]]\n[" +
                                section.Level3 + "]\n";
    for (std::size_t i = 0; i < kelvaro::config::SettingKeys().size(); ++i) {
      if (i >= section.First && i < section.First + section.Count) continue;
      const kelvaro::config::sSettingKey& key = kelvaro::config::SettingKeys()[i];
      // Keys of the same name in another section ("Description", "Label") are that section's.
      bool sameName = false;
      for (std::size_t k = section.First; k < section.First + section.Count; ++k) {
        sameName = sameName || std::string(kelvaro::config::SettingKeys()[k].Name) == key.Name;
      }
      if (sameName) continue;
      sConfiguration read;
      kelvaro::config::sReadCounts counts;
      kelvaro::config::ReadConfigText(read, heading + key.Name + " = 7\n", &counts);
      EXPECT_TRUE(read == sConfiguration()) << key.Name << " under " << section.Level3;
      EXPECT_EQ(counts.KnownKeys, 0u) << key.Name << " under " << section.Level3;
    }
  }
}

TEST(ConfigSchema, RecordsAreEqualWhenEveryFieldIs) {
  const sConfiguration several = kvtest::SeveralModel();
  sConfiguration copy = several;
  EXPECT_TRUE(copy == several);
  EXPECT_FALSE(copy != several);
  EXPECT_FALSE(several == sConfiguration());

  // Each field on its own makes a difference, in the record and in the model that holds it.
  for (const kelvaro::config::sSettingKey& key : kelvaro::config::SettingKeys()) {
    sConfiguration changed = several;
    Change(key.Field(changed), key.Kind, key.Words);
    EXPECT_TRUE(changed != several) << key.Name;
    if (key.LayoutField) {
      EXPECT_TRUE(changed.Layout != several.Layout) << key.Name;
    }
  }
  for (const kelvaro::config::sPrinterKey& key : kelvaro::config::PrinterKeys()) {
    sConfiguration changed = several;
    Change(key.Field(changed.Printers.GetAt(2)), key.Kind, key.Words);
    EXPECT_TRUE(changed.Printers.GetAt(2) != several.Printers.GetAt(2)) << key.Name;
    EXPECT_TRUE(changed != several) << key.Name;
  }
  for (const kelvaro::config::sPaperKey& key : kelvaro::config::PaperKeys()) {
    sPaper changed = several.PaperSizes.GetAt(0);
    Change(key.Field(changed), key.Kind, key.Words);
    EXPECT_TRUE(changed != several.PaperSizes.GetAt(0)) << key.Name;
  }
  for (const kelvaro::config::sHeaderKey& key : kelvaro::config::HeaderKeys()) {
    sHeader changed = several.Headers.GetAt(0);
    Change(key.Field(changed), key.Kind, key.Words);
    EXPECT_TRUE(changed != several.Headers.GetAt(0)) << key.Name;
  }

  // The lists compare entry by entry, in order.
  sConfiguration swapped = several;
  swapped.Printers.SetAt(0, several.Printers.GetAt(1));
  swapped.Printers.SetAt(1, several.Printers.GetAt(0));
  EXPECT_TRUE(swapped != several);
  sConfiguration shorter = several;
  shorter.Headers.RemoveByName("EURO");
  EXPECT_TRUE(shorter != several);

  // A real that is no number is the same as itself: an unchanged model is not a changed one.
  sConfiguration a, b;
  a.Layout.TrimWidth = b.Layout.TrimWidth = std::nan("");
  EXPECT_TRUE(a == b);
  b.Layout.TrimWidth = 5.0;
  EXPECT_TRUE(a != b);
}

TEST(ConfigSchema, TheDefaultOfEachKeyIsWhatANewModelWrites) {
  const std::string written = kelvaro::config::ConfigFileText(sConfiguration());
  for (const kelvaro::config::sSettingKey& key : kelvaro::config::SettingKeys()) {
    if (key.Kind == eValueKind::Fixed) continue;
    const std::string line = std::string("\r\n") + key.Name + " = " + kelvaro::config::DefaultValue(key) + "\r\n";
    EXPECT_NE((written + "\r\n").find(line), std::string::npos) << key.Name;
  }
  sPrinter printer;
  for (const kelvaro::config::sPrinterKey& key : kelvaro::config::PrinterKeys()) {
    EXPECT_EQ(kelvaro::config::DefaultValue(key), kelvaro::config::WrittenValue(key, printer)) << key.Name;
  }
}

// The ranges belong to numbers: the arrows' Steps to an Integer, a Real or a density's custom
// number, a warning's name (Called) and the wizard's range to a number whose range has both ends;
// the setting of a name is found whatever its letter case, and a name that is none is refused.
TEST(ConfigSchema, RangesBelongToNumbers) {
  using kelvaro::config::sRange;
  const auto unbounded = [](const sRange& r) { return std::isinf(r.Low) && std::isinf(r.High); };
  for (const kelvaro::config::sSettingKey& key : kelvaro::config::SettingKeys()) {
    SCOPED_TRACE(key.Name);
    const bool number = key.Kind == eValueKind::Integer || key.Kind == eValueKind::Real;
    if (!number && key.Kind != eValueKind::Density) {
      EXPECT_TRUE(unbounded(key.Steps));
    }
    if (key.Called) {
      EXPECT_TRUE(number);
      EXPECT_TRUE(std::isfinite(key.Steps.Low) && std::isfinite(key.Steps.High));
    }
    if (!unbounded(key.Wizard)) {
      EXPECT_TRUE(number && std::isfinite(key.Wizard.High));
    }
    EXPECT_LE(key.Steps.Low, key.Steps.High);
    EXPECT_LE(key.Min, key.Max);
    EXPECT_EQ(&kelvaro::config::SettingKey(key.Name), &key);
  }
  EXPECT_EQ(kelvaro::config::SettingKey("imagedistance").Name, std::string("ImageDistance"));
  EXPECT_THROW(kelvaro::config::SettingKey("Imagedistances"), std::logic_error);
}

}  // namespace
