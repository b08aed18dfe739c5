/*
 * A certificate as applications see it.
 */
package javax.microedition.pki;

public interface Certificate {
    /** The subject's name. */
    String getSubject();

    /** The issuer's name. */
    String getIssuer();

    /** The type, such as "X.509". */
    String getType();

    /** The version. */
    String getVersion();

    /** The signature algorithm's name. */
    String getSigAlgName();

    /** The start of validity in milliseconds. */
    long getNotBefore();

    /** The end of validity in milliseconds. */
    long getNotAfter();

    /** The serial number in printable form. */
    String getSerialNumber();
}
