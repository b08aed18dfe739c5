/*
 * A last-in first-out stack on a Vector.
 */
package java.util;

public class Stack extends Vector {
    /** An empty stack (capacity 4, doubling). */
    public Stack() {
        super(4, 0);
    }

    /** Pushes item; returns it. */
    public Object push(Object item) {
        addElement(item);
        return item;
    }

    /** Removes and returns the top element; EmptyStackException when empty. */
    public synchronized Object pop() {
        if (elementCount <= 0) {
            throw new EmptyStackException();
        }
        elementCount--;
        Object top = elementData[elementCount];
        elementData[elementCount] = null;
        return top;
    }

    /** The top element; EmptyStackException when empty. */
    public synchronized Object peek() {
        if (elementCount <= 0) {
            throw new EmptyStackException();
        }
        return elementData[elementCount - 1];
    }

    /** Whether the stack is empty. */
    public boolean empty() {
        return elementCount == 0;
    }

    /** The 1-based distance of o from the top, or -1. */
    public synchronized int search(Object o) {
        int i = lastIndexOf(o, elementCount - 1);
        return i >= 0 ? elementCount - i : i;
    }
}
