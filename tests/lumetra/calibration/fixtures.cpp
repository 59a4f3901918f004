// Reader of the expected-results fixtures.
#include "fixtures.h"

#include "tests/support/files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace calibration_test {

// Fills an Expected from a text fixture, where the first word of a line names the field and the
// rest are its values. Blank lines and lines starting with # are skipped; an unknown key, a bad
// value or an incomplete set throws, so a damaged fixture cannot pass as expected data.
Expected ReadExpected(const std::string& name) {
  std::istringstream in(kvtest::ReadFile(kvtest::DataPath(name + ".expected")));
  Expected e;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "request_dmin") {
      // Read through a plain double because the field is optional; without this line it stays
      // empty.
      double v = 0;
      fields >> v;
      e.requestDmin = v;
    } else if (key == "request_dmax") {
      double v = 0;
      fields >> v;
      e.requestDmax = v;
    } else if (key == "dmin") {
      fields >> e.dmin;
    } else if (key == "dmax") {
      fields >> e.dmax;
    } else if (key == "jmin") {
      fields >> e.jmin;
    } else if (key == "jmax") {
      fields >> e.jmax;
    } else if (key == "response") {
      int o = 0;
      double d = 0;
      fields >> o >> d;
      // The vector position is the level: after two entries the next line must carry 2, so gaps
      // and repeats throw.
      if (o != static_cast<int>(e.response.size())) throw std::runtime_error("response out of order: " + line);
      e.response.push_back(d);
    } else if (key == "table") {
      int i = 0;
      int o = 0;
      fields >> i >> o;
      if (i != static_cast<int>(e.table.size())) throw std::runtime_error("table out of order: " + line);
      e.table.push_back(o);
    } else if (key == "deviation") {
      ExpectedDeviation d;
      fields >> d.level >> d.before >> d.after;
      e.deviations.push_back(d);
    } else {
      throw std::runtime_error("unknown fixture line: " + line);
    }
    // One check serves all branches, catching missing and non-numeric values.
    if (fields.fail()) throw std::runtime_error("malformed fixture line: " + line);
  }
  if (e.response.size() != 256 || e.table.size() != 256 || e.deviations.empty()) {
    throw std::runtime_error("incomplete fixture " + name);
  }
  return e;
}

}  // namespace calibration_test
