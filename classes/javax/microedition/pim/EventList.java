/*
 * A list of events, searchable by date.
 */
package javax.microedition.pim;

import java.util.Enumeration;

public interface EventList extends PIMList {
    int STARTING = 0;
    int ENDING = 1;
    int OCCURRING = 2;

    /** A new event of this list, not yet committed. */
    Event createEvent();

    /** A new event of this list copied from another. */
    Event importEvent(Event item);

    /** Removes an event from the list. */
    void removeEvent(Event item) throws PIMException;

    /** The events that start, end or occur in a time window, by time. */
    Enumeration items(int searchType, long startDate, long endDate, boolean initialEventOnly)
        throws PIMException;

    /** The repeat rule fields the list supports for a frequency. */
    int[] getSupportedRepeatRuleFields(int frequency);
}
