using System;
using System.IO;
using System.Text;

namespace CSScript
{
    // What a script writes to the console goes to the engine's log, one line of the log for each
    // line written, as Debug.Log's messages do: the log escapes and bounds it like any other line,
    // and no script writes to the terminal past it.
    public class ConsoleLog : TextWriter
    {
        readonly StringBuilder line = new StringBuilder();

        public override Encoding Encoding { get { return Encoding.UTF8; } }

        public override void Write(char value)
        {
            if (value == '\n') Hand();
            else line.Append(value);
        }

        // A line not ended yet is handed over as it is.
        public override void Flush()
        {
            if (line.Length != 0) Hand();
        }

        void Hand()
        {
            if (line.Length != 0 && line[line.Length - 1] == '\r') line.Length -= 1;
            string text = line.ToString();
            line.Clear();
            Debug.Log(text);
        }

        // The engine calls this in every script domain it starts, before any script runs there.
        public static void Capture()
        {
            Console.SetOut(new ConsoleLog());
            Console.SetError(new ConsoleLog());
        }
    }
}
