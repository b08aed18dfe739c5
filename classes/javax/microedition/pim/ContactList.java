/*
 * A list of contacts.
 */
package javax.microedition.pim;

public interface ContactList extends PIMList {
    /** A new contact of this list, not yet committed. */
    Contact createContact();

    /** A new contact of this list copied from another. */
    Contact importContact(Contact contact);

    /** Removes a contact from the list. */
    void removeContact(Contact contact) throws PIMException;
}
