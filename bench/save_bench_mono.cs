// Times BinaryFormatter on the record of save_bench.cpp (keep the two in step).
// Prints "<case> <microseconds per operation>" lines.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable] public class Save {}
[Serializable] public class PlayerSaveData : Save {
  public string[] Inventory = new string[0];
  public string LastPoint = "", LastSide = "", Animator = "";
}
[Serializable] public class SceneSaveData : Save {
  public int SceneIndex;
  public Dictionary<string, string> ObjectStates = new Dictionary<string, string>();
}
[Serializable] public class GameProgressData : Save {
  public List<SceneSaveData> ScenesProgress = new List<SceneSaveData>();
  public PlayerSaveData PlayerProgress = new PlayerSaveData();
  public int LastScene;
}

static class Bench {
  static GameProgressData Record() {
    string[] states = { "open", "closed", "used", "", "broken" };
    var g = new GameProgressData();
    var inv = new List<string>();
    for (int k = 0; k < 10; k++) inv.Add("Item_" + k);
    g.PlayerProgress.Inventory = inv.ToArray();
    g.PlayerProgress.LastPoint = "Point_7";
    g.PlayerProgress.LastSide = "Left";
    g.PlayerProgress.Animator = "HeroAnimator";
    for (int i = 1; i <= 200; i++) {
      var s = new SceneSaveData { SceneIndex = i };
      for (int j = 0; j < 40; j++) s.ObjectStates["Object_" + i + "_" + j] = states[j % 5];
      g.ScenesProgress.Add(s);
    }
    g.LastScene = 200;
    return g;
  }

  // Mean microseconds per call over at least half a second, after a warm-up.
  static double Time(Action a) {
    for (int i = 0; i < 5; i++) a();
    var sw = Stopwatch.StartNew();
    int n = 0;
    while (sw.Elapsed.TotalSeconds < 0.5 || n < 5) { a(); n++; }
    return sw.Elapsed.TotalMilliseconds * 1000.0 / n;
  }

  static void Main(string[] args) {
    var f = new BinaryFormatter();
    var g = Record();
    var ms = new MemoryStream();
    f.Serialize(ms, g);
    byte[] bytes = ms.ToArray();
    string file = Path.Combine(Path.GetTempPath(), "lantern_bf_bench_" + Process.GetCurrentProcess().Id + ".save");
    Console.WriteLine("write_memory " + Time(() => { var m = new MemoryStream(); f.Serialize(m, g); }));
    Console.WriteLine("read_memory " + Time(() => { f.Deserialize(new MemoryStream(bytes)); }));
    // Flushed to disk, as ours is: the fair pair for the file write.
    Console.WriteLine("write_file " + Time(() => {
      using (var s = File.Create(file)) {
        f.Serialize(s, g);
        s.Flush(true);
      }
    }));
    Console.WriteLine("read_file " + Time(() => { using (var s = File.OpenRead(file)) f.Deserialize(s); }));
    File.Delete(file);
  }
}
