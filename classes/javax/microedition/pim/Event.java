/*
 * A calendar event, possibly repeating.
 */
package javax.microedition.pim;

public interface Event extends PIMItem {
    int ALARM = 100;
    int CLASS = 101;
    int END = 102;
    int LOCATION = 103;
    int NOTE = 104;
    int REVISION = 105;
    int START = 106;
    int SUMMARY = 107;
    int UID = 108;
    int CLASS_CONFIDENTIAL = 200;
    int CLASS_PRIVATE = 201;
    int CLASS_PUBLIC = 202;

    /** A copy of the event's repeat rule, or null. */
    RepeatRule getRepeat();

    /** Sets the event's repeat rule (null for none). */
    void setRepeat(RepeatRule value);
}
