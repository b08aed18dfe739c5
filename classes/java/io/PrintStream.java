/*
 * Prints values as text through a writer in the default encoding. It never throws: an
 * IOException sets the error flag that checkError reports.
 */
package java.io;

public class PrintStream extends OutputStream {
    private boolean errorSeen;
    private OutputStreamWriter charWriter;
    private OutputStream byteSink;
    private boolean closeStarted;

    /** A print stream over out. */
    public PrintStream(OutputStream out) {
        if (out == null) {
            throw new NullPointerException();
        }
        byteSink = out;
        charWriter = new OutputStreamWriter(out);
    }

    /** IOException "Stream closed" once closed. */
    private void ensureOpen() throws IOException {
        if (byteSink == null) {
            throw new IOException("Stream closed");
        }
    }

    /** Writes the low byte of b. */
    public void write(int b) {
        synchronized (this) {
            try {
                ensureOpen();
                byteSink.write(b);
            } catch (IOException e) {
                errorSeen = true;
            }
        }
    }

    /** Writes len bytes of buf from off. */
    public void write(byte[] buf, int off, int len) {
        synchronized (this) {
            try {
                ensureOpen();
                byteSink.write(buf, off, len);
            } catch (IOException e) {
                errorSeen = true;
            }
        }
    }

    /** Flushes the writer. */
    public void flush() {
        synchronized (this) {
            try {
                ensureOpen();
                charWriter.flush();
            } catch (IOException e) {
                errorSeen = true;
            }
        }
    }

    /** Closes the writer and the stream once. */
    public void close() {
        synchronized (this) {
            if (!closeStarted) {
                closeStarted = true;
                try {
                    charWriter.close();
                } catch (IOException e) {
                    errorSeen = true;
                }
                charWriter = null;
                byteSink = null;
            }
        }
    }

    /** Flushes (when open) and tells whether an error was seen. */
    public boolean checkError() {
        if (byteSink != null) {
            flush();
        }
        return errorSeen;
    }

    /** Records an error. */
    protected void setError() {
        errorSeen = true;
    }

    /** Prints "true" or "false". */
    public void print(boolean b) {
        print(b ? "true" : "false");
    }

    /** Prints one char. */
    public void print(char c) {
        try {
            ensureOpen();
            charWriter.write(c);
        } catch (IOException e) {
            errorSeen = true;
        }
    }

    /** Prints the decimal form of i. */
    public void print(int i) {
        print(Integer.toString(i, 10));
    }

    /** Prints the decimal form of l. */
    public void print(long l) {
        print(Long.toString(l, 10));
    }

    /** Prints the text form of f. */
    public void print(float f) {
        print(Float.toString(f));
    }

    /** Prints the text form of d. */
    public void print(double d) {
        print(Double.toString(d));
    }

    /** Prints the chars of s. */
    public void print(char[] s) {
        synchronized (this) {
            try {
                ensureOpen();
                charWriter.write(s);
            } catch (IOException e) {
                errorSeen = true;
            }
        }
    }

    /** Prints s, or "null". */
    public void print(String s) {
        synchronized (this) {
            if (s == null) {
                s = "null";
            }
            try {
                ensureOpen();
                charWriter.write(s);
            } catch (IOException e) {
                errorSeen = true;
            }
        }
    }

    /** Prints String.valueOf(obj). */
    public void print(Object obj) {
        print(String.valueOf(obj));
    }

    /** Ends the line with the byte 10. */
    public void println() {
        write(10);
    }

    /** Prints b and ends the line. */
    public void println(boolean x) {
        synchronized (this) {
            print(x);
            println();
        }
    }

    /** Prints c and ends the line. */
    public void println(char x) {
        synchronized (this) {
            print(x);
            println();
        }
    }

    /** Prints i and ends the line. */
    public void println(int x) {
        synchronized (this) {
            print(x);
            println();
        }
    }

    /** Prints l and ends the line. */
    public void println(long x) {
        synchronized (this) {
            print(x);
            println();
        }
    }

    /** Prints f and ends the line. */
    public void println(float x) {
        synchronized (this) {
            print(x);
            println();
        }
    }

    /** Prints d and ends the line. */
    public void println(double x) {
        synchronized (this) {
            print(x);
            println();
        }
    }

    /** Prints the chars and ends the line. */
    public void println(char[] x) {
        synchronized (this) {
            print(x);
            println();
        }
    }

    /** Prints s and ends the line. */
    public void println(String x) {
        synchronized (this) {
            print(x);
            println();
        }
    }

    /** Prints String.valueOf(obj) and ends the line. */
    public void println(Object x) {
        synchronized (this) {
            print(x);
            println();
        }
    }
}
