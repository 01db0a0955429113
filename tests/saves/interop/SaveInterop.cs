// The peer of the save-file interop test: the record classes as the .NET
// runtime sees them, written and read with its BinaryFormatter.
//   SaveInterop write DIR   writes DIR/<case>.save and DIR/<case>.json
//   SaveInterop read FILE   prints the record in FILE as JSON, then its list capacity
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable] public class Save {}
[Serializable] public class PlayerSaveData : Save {
  public string[] Inventory = new string[0];
  public string LastPoint = "";
  public string LastSide = "";
  public string Animator = "";
}
[Serializable] public class SceneSaveData : Save {
  public int SceneIndex;
  public Dictionary<string, string> ObjectStates = new Dictionary<string, string>();
  public SceneSaveData(int index) { SceneIndex = index; }
}
[Serializable] public class GameProgressData : Save {
  public List<SceneSaveData> ScenesProgress = new List<SceneSaveData>();
  public PlayerSaveData PlayerProgress = new PlayerSaveData();
  public int LastScene;
}

static class Program {
  static string Str(string s) {
    if (s == null) return "null";
    var b = new StringBuilder("\"");
    foreach (char c in s) {
      if (c == '"') b.Append("\\\"");
      else if (c == '\\') b.Append("\\\\");
      else if (c == '\n') b.Append("\\n");
      else if (c == '\t') b.Append("\\t");
      else if (c < 0x20) b.Append(string.Format("\\u{0:x4}", (int)c));
      else b.Append(c);
    }
    return b.Append('"').ToString();
  }

  static string Json(GameProgressData g) {
    var b = new StringBuilder("{\"LastScene\":" + g.LastScene + ",\"PlayerProgress\":");
    var p = g.PlayerProgress;
    if (p == null) b.Append("null");
    else {
      b.Append("{\"Inventory\":");
      if (p.Inventory == null) b.Append("null");
      else {
        b.Append('[');
        for (int i = 0; i < p.Inventory.Length; i++) b.Append(i > 0 ? "," : "").Append(Str(p.Inventory[i]));
        b.Append(']');
      }
      b.Append(",\"LastPoint\":" + Str(p.LastPoint) + ",\"LastSide\":" + Str(p.LastSide) + ",\"Animator\":" + Str(p.Animator) + "}");
    }
    b.Append(",\"ScenesProgress\":");
    if (g.ScenesProgress == null) b.Append("null");
    else {
      b.Append('[');
      for (int i = 0; i < g.ScenesProgress.Count; i++) {
        var s = g.ScenesProgress[i];
        if (i > 0) b.Append(',');
        if (s == null) { b.Append("null"); continue; }
        b.Append("{\"SceneIndex\":" + s.SceneIndex + ",\"ObjectStates\":");
        if (s.ObjectStates == null) b.Append("null");
        else {
          b.Append('{');
          bool first = true;
          foreach (var kv in s.ObjectStates) {
            b.Append(first ? "" : ",").Append(Str(kv.Key)).Append(':').Append(Str(kv.Value));
            first = false;
          }
          b.Append('}');
        }
        b.Append('}');
      }
      b.Append(']');
    }
    return b.Append('}').ToString();
  }

  static Dictionary<string, GameProgressData> Cases() {
    var cases = new Dictionary<string, GameProgressData>();
    cases["empty"] = new GameProgressData();

    var spare = new GameProgressData();  // capacity 4, three entries, one null among them
    spare.ScenesProgress.Add(new SceneSaveData(1));
    spare.ScenesProgress.Add(null);
    spare.ScenesProgress.Add(new SceneSaveData(3));
    spare.LastScene = 3;
    cases["spare_capacity"] = spare;

    var lost = new GameProgressData();  // maps that lost their last entry, and one that never had any
    var a = new SceneSaveData(5); a.ObjectStates["door"] = "open"; a.ObjectStates.Remove("door");
    var b = new SceneSaveData(6); b.ObjectStates["x"] = "1"; b.ObjectStates["y"] = "2"; b.ObjectStates.Remove("x");
    b.ObjectStates["z"] = "3";  // reuses the freed slot: enumerates before "y"
    lost.ScenesProgress.Add(a); lost.ScenesProgress.Add(b); lost.ScenesProgress.Add(new SceneSaveData(7));
    cases["lost_entries"] = lost;

    var rep = new GameProgressData();  // one instance met many times, and equal but distinct texts
    string shared = "Lamp";
    string copy = new string("Lamp".ToCharArray());
    rep.PlayerProgress.Inventory = new string[] { shared, shared, copy, null, shared };
    rep.PlayerProgress.LastPoint = shared;
    rep.PlayerProgress.LastSide = null;
    var sc = new SceneSaveData(2);
    sc.ObjectStates["Lamp"] = shared; sc.ObjectStates["other"] = copy; sc.ObjectStates["none"] = null;
    rep.ScenesProgress.Add(sc); rep.ScenesProgress.Add(sc);
    cases["repeated"] = rep;

    var text = new GameProgressData();  // non-ASCII and long texts
    text.PlayerProgress.Inventory = new string[] { "Ключ", "鍵", "🔑 key", "quote \" back \\ slash" };
    text.PlayerProgress.Animator = new string('w', 70000);
    text.PlayerProgress.LastPoint = "Точка\tтабуляция\nновая строка";
    var big = new SceneSaveData(-1);
    for (int i = 0; i < 300; i++) big.ObjectStates["Объект_" + i] = (i % 3 == 0) ? "" : new string('s', i);
    text.ScenesProgress.Add(big);
    text.LastScene = int.MinValue;
    cases["texts"] = text;
    return cases;
  }

  static int Main(string[] args) {
    var f = new BinaryFormatter();
    if (args.Length == 2 && args[0] == "write") {
      foreach (var c in Cases()) {
        using (var s = File.Create(Path.Combine(args[1], c.Key + ".save"))) f.Serialize(s, c.Value);
        File.WriteAllText(Path.Combine(args[1], c.Key + ".json"), Json(c.Value), new UTF8Encoding(false));
      }
      return 0;
    }
    if (args.Length == 2 && args[0] == "read") {
      object o;
      using (var s = File.OpenRead(args[1])) o = f.Deserialize(s);
      var g = o as GameProgressData;
      if (g == null) { Console.Error.WriteLine("root is " + o.GetType()); return 1; }
      var stdout = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
      stdout.WriteLine(Json(g));
      stdout.WriteLine("capacity " + (g.ScenesProgress == null ? -1 : g.ScenesProgress.Capacity));
      stdout.Flush();
      return 0;
    }
    Console.Error.WriteLine("usage: SaveInterop write DIR | read FILE");
    return 2;
  }
}
