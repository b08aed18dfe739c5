/*
 * The generator made without an entry table asks the VM facade, which knows every entry by
 * the one name table: each name maps to its own address and back.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.zelk.vm.VM;
import java.util.HashSet;
import java.util.Set;
import org.junit.jupiter.api.Test;

class GeneratorEntryTest {
    @Test
    void everyEntryHasItsOwnAddressFromTheVm() {
        ArmCodeGenerator g = new ArmCodeGenerator();
        Set<Integer> seen = new HashSet<>();
        for (String name : ArmCodeGenerator.ENTRY_NAMES) {
            int a = g.entryAddress(name);
            assertEquals(name, VM.entryName(a));
            assertEquals(true, seen.add(a), name + " has an address of its own");
        }
        assertThrows(Error.class, () -> g.entryAddress("noSuchEntry"));
    }
}
