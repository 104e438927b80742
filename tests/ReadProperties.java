// Reads each file named on the command line as Gradle reads local.properties (java.util.Properties
// through a UTF-8 reader) and prints, per file, a "file" line and then one line per key in sorted
// order: the key and its value, each as the hexadecimal digits of its UTF-8 bytes, so every byte
// of what the reader returned can be compared exactly.
import java.io.FileInputStream;
import java.io.InputStreamReader;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.util.Properties;
import java.util.TreeSet;

public class ReadProperties {
  static String hex(String text) {
    StringBuilder out = new StringBuilder();
    for (byte b : text.getBytes(StandardCharsets.UTF_8)) out.append(String.format("%02X", b & 0xFF));
    return out.toString();
  }

  public static void main(String[] files) throws Exception {
    for (String file : files) {
      Properties properties = new Properties();
      try (Reader reader = new InputStreamReader(new FileInputStream(file), StandardCharsets.UTF_8)) {
        properties.load(reader);
      }
      System.out.println("file");
      for (String key : new TreeSet<>(properties.stringPropertyNames())) {
        System.out.println(hex(key) + " " + hex(properties.getProperty(key)));
      }
    }
  }
}
