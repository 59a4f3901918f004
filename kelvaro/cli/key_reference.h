// A KEY of get and set resolved on a model: a setting, or one field of the printer entry, paper
// size or header bitmap it names ("printer.LASER1.PrinterAddress"). Records are found as the
// lists find them: the first entry whose identifying key equals the given one exactly.
#pragma once

#include <string>

#include "kelvaro/cli/setting_keys.h"
#include "kelvaro/config/configuration.h"

namespace kelvaro::cli {

enum class eRecordKind { Setting, Printer, Paper, Header };

struct sKeyReference {
  eRecordKind Kind = eRecordKind::Setting;
  std::string Shown;       // the key as kelvaroctl shows it (UTF-8): "Port", "printer.LASER1.PrinterAddress"
  std::string Identifier;  // the record's identifying key (Windows-1252)
  int Index = -1;          // the record's position in its list
  const sSettingKey* Setting = nullptr;
  const sPrinterKey* Printer = nullptr;
  const sPaperKey* Paper = nullptr;
  const sHeaderKey* Header = nullptr;
};

// Resolves key; an unknown key or record ends the command (status 2) with a message naming it.
sKeyReference ResolveKey(const sConfiguration& model, const std::string& key);

// The value as the writer writes it (Windows-1252), and as JSON.
std::string WrittenValueOf(const sKeyReference& ref, const sConfiguration& model);
Json JsonValueOf(const sKeyReference& ref, const sConfiguration& model);

// StoreValue on the field the reference names.
bool StoreValueOf(const sKeyReference& ref, sConfiguration& model, const std::string& value, std::string& why);

// The position of the first printer entry whose PrinterAETitle is aeTitle (Windows-1252), or -1.
int FindPrinter(const sConfiguration& model, const std::string& aeTitle);

}  // namespace kelvaro::cli
