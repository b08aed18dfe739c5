/* The marker of every object that controls some aspect of a player. */
package javax.microedition.media;

public interface Control {
}
