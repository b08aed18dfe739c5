/* Stand-in (test image): a gauge that only keeps its value. */
package javax.microedition.lcdui;

public class Gauge extends Item {
    private final int maxValue;
    private int value;

    public Gauge(String label, boolean interactive, int maxValue, int initialValue) {
        super(label);
        this.maxValue = maxValue;
        this.value = initialValue;
    }

    public int getValue() {
        return value;
    }

    public int getMaxValue() {
        return maxValue;
    }
}
