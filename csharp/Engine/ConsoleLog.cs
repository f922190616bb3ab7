using System;
using System.IO;
using System.Text;
using System.Threading;

namespace CSScript
{
    // What a script writes to the console goes to the engine's log, one line of the log for each
    // line written, as Debug.Log's messages do: the log escapes and bounds it like any other line,
    // and no script writes to the terminal past it.
    //
    // Each thread writes lines of its own: pieces two threads write at once never share a line,
    // and a thread that ends or is aborted halfway leaves nothing for the next line to run into
    // (its unended line goes with it). Mono's Console.SetOut wraps the writer in one that locks
    // around each call; nothing here counts on that, as no thread touches another's line.
    public class ConsoleLog : TextWriter
    {
        // What the log shows of a line at most, in bytes of UTF-8 (platform::max_log_message_bytes):
        // a line never ended, a progress count rewritten after "\r" for hours, keeps no more.
        const int keptBytes = 4096;

        sealed class Line
        {
            readonly StringBuilder start = new StringBuilder();
            int startBytes;
            long bytes;
            char last;
            // A "\r" is the end of the line's "\r\n" if "\n" comes next, else a part of the line.
            bool heldReturn;

            public bool Empty { get { return bytes == 0 && !heldReturn; } }

            public void Add(char c)
            {
                if (heldReturn)
                {
                    heldReturn = false;
                    Append('\r');
                }
                if (c == '\r') heldReturn = true;
                else Append(c);
            }

            // Counted as the engine reads the string: a lone surrogate as U+FFFD, 3 bytes, and a
            // pair as 4, of which its first half is counted 3 before the second half is known.
            void Append(char c)
            {
                int size = c < 0x80 ? 1 : c < 0x800 ? 2 : char.IsLowSurrogate(c) && char.IsHighSurrogate(last) ? 1 : 3;
                // Only while the start is all of the line, so the start never has a gap; room for
                // a whole pair is asked of its first half, so no pair is kept half.
                if (bytes == startBytes && startBytes + (char.IsHighSurrogate(c) ? 4 : size) <= keptBytes)
                {
                    start.Append(c);
                    startBytes += size;
                }
                bytes += size;
                last = c;
            }

            // The start and the whole length, the line left empty for what comes next.
            public string Take(out long bytesInAll)
            {
                string text = start.ToString();
                bytesInAll = bytes;
                start.Clear();
                startBytes = 0;
                bytes = 0;
                last = '\0';
                heldReturn = false;
                return text;
            }
        }

        readonly ThreadLocal<Line> lines = new ThreadLocal<Line>(() => new Line());

        public override Encoding Encoding { get { return Encoding.UTF8; } }

        public override void Write(char value)
        {
            Add(lines.Value, value);
        }

        // One look-up of the thread's line for each call, not for each character.
        public override void Write(string value)
        {
            if (value == null) return;
            Line line = lines.Value;
            for (int i = 0; i < value.Length; ++i) Add(line, value[i]);
        }

        public override void Write(char[] buffer, int index, int count)
        {
            if (buffer == null) throw new ArgumentNullException("buffer");
            if (index < 0) throw new ArgumentOutOfRangeException("index");
            if (count < 0) throw new ArgumentOutOfRangeException("count");
            if (buffer.Length - index < count) throw new ArgumentException("index and count pass the end of the buffer");
            Line line = lines.Value;
            for (int i = index; i < index + count; ++i) Add(line, buffer[i]);
        }

        // The calling thread's line not ended yet is handed over as it is.
        public override void Flush()
        {
            if (!lines.IsValueCreated) return;
            Line line = lines.Value;
            if (!line.Empty) Hand(line);
        }

        static void Add(Line line, char c)
        {
            if (c == '\n') Hand(line);
            else line.Add(c);
        }

        static void Hand(Line line)
        {
            long bytesInAll;
            string start = line.Take(out bytesInAll);
            Debug.LogLineStart(start, bytesInAll);
        }

        // The engine calls this in every script domain it starts, before any script runs there.
        public static void Capture()
        {
            Console.SetOut(new ConsoleLog());
            Console.SetError(new ConsoleLog());
        }
    }
}
