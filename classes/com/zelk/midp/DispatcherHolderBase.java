/*
 * The outer base of DispatcherHolder; it has no members of its own.
 */
package com.zelk.midp;

abstract class DispatcherHolderBase {
}
