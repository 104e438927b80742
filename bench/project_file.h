// The benchmarks' input: a project file in the IDE's form (CR LF, two-space indent, text in
// several scripts, references), grown to the asked size. Every benchmark program makes the same
// bytes.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Builds one XML string from fixed head and tail pieces around a run of numbered units, with Word
// cycling through this table to vary their values. Nothing random or read from outside enters, so
// equal sizes give equal bytes. Entries are pasted in unescaped, into attribute values and element
// text alike, so each must already be valid markup, as &amp; is here.
inline const char* const kWords[] = {
    "Zażółć gęślą jaźń",      "构建系统",      "Ant",       "Gradle",
    "$(ProjOutDir)",          "-dUseCThreads", "arm-linux", "C:\\Android\\sdk",
    "Compilação &amp; Teste", "Привет мир",    "x86_64",    "lib\\$(TargetCPU)-$(TargetOS)",
};

// The index wraps at the table's 12 entries, so 14 gives entry 2.
inline std::string Word(std::size_t i) { return kWords[i % (sizeof kWords / sizeof kWords[0])]; }

inline std::string GenerateProject(std::size_t target_size) {
  std::string out;
  // The 64 KiB of slack holds the last unit and the closing tags, which run past the target,
  // without a reallocation.
  out.reserve(target_size + (1 << 16));
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <ProjectOptions>\r\n";
  out += "    <Version Value=\"12\"/>\r\n";
  out += "    <!-- generated for the load and save benchmark -->\r\n";
  out += "    <General>\r\n      <Title Value=\"Bench &amp; Co &#233;t&#xE9;\"/>\r\n";
  out +=
      "      <Description>A project &lt;big&gt; enough to time:\r\n  Zażółć gęślą jaźń, "
      "构建系统 &amp; more.</Description>\r\n    </General>\r\n";
  out += "    <Units>\r\n";
  // Size is tested only between units, so none is cut short; a target of 0 leaves Units empty.
  for (std::size_t unit = 0; out.size() < target_size; ++unit) {
    out += "      <Unit>\r\n";
    out += "        <Filename Value=\"src/unit" + std::to_string(unit) + ".pas\"/>\r\n";
    out += "        <IsPartOfProject Value=\"True\"/>\r\n";
    out += "        <UnitName Value=\"Unit" + std::to_string(unit) + "\"/>\r\n";
    // The modulo tests vary the shape: unit 0 gets all three optional parts, unit 1 none, unit 12
    // all but the notes comment.
    if (unit % 3 == 0) {
      out += "        <ComponentName Value=\"Form" + std::to_string(unit) +
             "\" HasResources=\"True\" ResourceBaseClass=\"Form\"/>\r\n";
    }
    out += "        <CustomData Count=\"2\">\r\n";
    out += "          <Item0 Name=\"BuildSystem\" Value=\"" + Word(unit) + "\"/>\r\n";
    out += "          <Item1 Name=\"TargetCPU &lt;&gt; &apos;arm&apos;\" Value=\"" +
           Word(unit + 5) + " &quot;q&quot; &#x41;\"/>\r\n";
    out += "        </CustomData>\r\n";
    if (unit % 5 == 0) out += "        <!-- unit " + std::to_string(unit) + " notes -->\r\n";
    if (unit % 4 == 0) {
      out += "        <Notes>" + Word(unit + 2) + " &amp; " + Word(unit + 7) +
             " &lt;5&gt;</Notes>\r\n";
    }
    out += "        <CursorPos X=\"" + std::to_string(unit % 80) + "\" Y=\"" +
           std::to_string(unit % 1000) + "\"/>\r\n";
    out += "      </Unit>\r\n";
  }
  out += "    </Units>\r\n  </ProjectOptions>\r\n";
  out += "  <CompilerOptions>\r\n    <Version Value=\"11\"/>\r\n";
  // The line break is a reference because a parser turns a literal one in an attribute into a
  // space.
  out += "    <Other>\r\n      <CustomOptions Value=\"-dA&#xA;-dB\"/>\r\n    </Other>\r\n";
  out += "  </CompilerOptions>\r\n</CONFIG>\r\n";
  return out;
}

}  // namespace bench
