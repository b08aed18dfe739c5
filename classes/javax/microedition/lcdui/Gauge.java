/*
 * A bar of a value in a range, interactive or not, in a Form or as an Alert's activity
 * indicator; inside an Alert it refuses every change the Alert does not allow. The native
 * gauge reads interactive, maxValue and value in place.
 */
package javax.microedition.lcdui;

import com.zelk.midp.lcdui.GaugePeer;
import com.zelk.midp.lcdui.ItemPeer;

public class Gauge extends Item {
    public static final int INDEFINITE = -1;
    public static final int CONTINUOUS_IDLE = 0;
    public static final int INCREMENTAL_IDLE = 1;
    public static final int CONTINUOUS_RUNNING = 2;
    public static final int INCREMENTAL_UPDATING = 3;

    boolean interactive;
    int maxValue;
    int value;
    Alert alert;

    public Gauge(String label, boolean interactive, int maxValue, int initialValue) {
        super(label);
        checkRange(interactive, maxValue);
        if (maxValue == INDEFINITE && (initialValue < CONTINUOUS_IDLE || initialValue > INCREMENTAL_UPDATING)) {
            throw new IllegalArgumentException();
        }
        this.interactive = interactive;
        this.maxValue = maxValue;
        setValueImpl(initialValue, false);
    }

    /** IllegalArgumentException for a range the gauge's kind cannot have. */
    private static void checkRange(boolean interactive, int maxValue) {
        if (maxValue <= 0 && (interactive || maxValue != INDEFINITE)) {
            throw new IllegalArgumentException();
        }
    }

    public void setMaxValue(int maxValue) {
        checkRange(interactive, maxValue);
        synchronized (Display.lcduiLock) {
            if (maxValue == this.maxValue) {
                return;
            }
            if (this.maxValue == INDEFINITE || maxValue == INDEFINITE) {
                value = 0;
            } else if (value > maxValue) {
                value = maxValue;
            }
            this.maxValue = maxValue;
            GaugePeer p = getGaugeListener();
            if (p != null) {
                p.setMaxValue(this, maxValue, value);
            }
        }
    }

    public int getMaxValue() {
        return maxValue;
    }

    public void setValue(int value) {
        synchronized (Display.lcduiLock) {
            setValueImpl(value, true);
        }
    }

    /** Normalises value to the range and stores it; notifyPeer tells the peer of a change. */
    void setValueImpl(int value, boolean notifyPeer) {
        if (maxValue == INDEFINITE) {
            if (value < CONTINUOUS_IDLE || value > INCREMENTAL_UPDATING) {
                throw new IllegalArgumentException();
            }
        } else if (value < 0) {
            value = 0;
        } else if (value > maxValue) {
            value = maxValue;
        }
        // Each INCREMENTAL_UPDATING advances the indefinite display one step.
        if (value == this.value && !(maxValue == INDEFINITE && value == INCREMENTAL_UPDATING)) {
            return;
        }
        this.value = value;
        if (notifyPeer) {
            GaugePeer p = getGaugeListener();
            if (p != null) {
                p.setValue(this, value);
            }
        }
    }

    public int getValue() {
        return value;
    }

    public boolean isInteractive() {
        return interactive;
    }

    /** Binds the gauge to the Alert that shows it as indicator (null releases it). */
    void setAlert(Alert a) {
        alert = a;
    }

    /**
     * The user moved the native gauge: stored without a peer call, then the Form's listener
     * is scheduled (even for an unchanged value). A value the range no longer takes (the
     * application changed the range after the event was posted) drops the event.
     */
    void setValueInternal(int value) {
        synchronized (Display.lcduiLock) {
            if (maxValue == INDEFINITE && (value < CONTINUOUS_IDLE || value > INCREMENTAL_UPDATING)) {
                return;
            }
            setValueImpl(value, false);
            fireItemStateChanged();
        }
    }

    /** The Alert's gauge peer inside an Alert, else the Form's. */
    GaugePeer getGaugeListener() {
        Alert a = alert;
        if (a != null) {
            return a.getGaugeListener();
        }
        Form f = parent;
        return f == null ? null : f.getGaugeListener();
    }

    ItemPeer getItemListener() {
        return getGaugeListener();
    }

    boolean isInsideAlert() {
        return alert != null;
    }

    public void setLabel(String label) {
        checkNotInAlert();
        super.setLabel(label);
    }

    public void setLayout(int layout) {
        checkNotInAlert();
        super.setLayout(layout);
    }

    public void setPreferredSize(int width, int height) {
        checkNotInAlert();
        super.setPreferredSize(width, height);
    }

    public void addCommand(Command cmd) {
        checkNotInAlert();
        super.addCommand(cmd);
    }

    public void setDefaultCommand(Command cmd) {
        checkNotInAlert();
        super.setDefaultCommand(cmd);
    }

    public void setItemCommandListener(ItemCommandListener l) {
        checkNotInAlert();
        super.setItemCommandListener(l);
    }

    /** IllegalStateException while an Alert shows the gauge. */
    private void checkNotInAlert() {
        if (alert != null) {
            throw new IllegalStateException();
        }
    }
}
