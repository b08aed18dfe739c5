/*
 * Signature keys and type codes: the inline keys of the class image, the table bytes of
 * multi-byte code strings, the class-number forms, the text of keys for messages.
 */
package com.zelk.compiler;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zelk.vm.ClassDescriptor;
import com.zelk.vm.VM;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class SignatureKeyTest {
    @BeforeEach
    void fresh() throws Exception {
        Harness.bootLibrary();
    }

    /** The bytes of a table key in the signature table. */
    private static byte[] tableBytes(int key) {
        assertTrue((key & 0xF000) != 0xF000, "a table key: " + Integer.toHexString(key));
        return VM.nameTable(VM.SIGNATURES).bytesOf(key);
    }

    @Test
    void inlineKeysMatchTheClassImage() {
        Object[][] cases = {
            {"()V", 0xF00D}, {"(J)V", 0xF0DB}, {"(II)I", 0xFAAA}, {"()I", 0xF0EA},
            {"(Ljava.lang.Object;)Z", 0xFE40}, {"(II)V", 0xFDAA}, {"([I)[B", 0xFE32},
        };
        for (Object[] c : cases) {
            int key = SignatureUtil.encode((String) c[0]);
            assertEquals(Integer.toHexString((Integer) c[1]), Integer.toHexString(key), (String) c[0]);
            assertEquals(((String) c[0]).replace("Ljava.lang.Object;", "Ljava.lang.Object;"), SignatureUtil.toText(key));
        }
    }

    @Test
    void longerStringsGoToTheTableTwoCodesPerByte() {
        int arraycopy = SignatureUtil.encode("(Ljava.lang.Object;ILjava.lang.Object;II)V");
        assertArrayEquals(new byte[] {(byte) 0xa0, (byte) 0xa0, (byte) 0xda}, tableBytes(arraycopy));
        assertEquals("(Ljava.lang.Object;ILjava.lang.Object;II)V", SignatureUtil.toText(arraycopy));
        assertEquals(arraycopy, SignatureUtil.encode("(Ljava.lang.Object;ILjava.lang.Object;II)V"), "same key again");
        // Four codes ending in void cannot be inline: (III)V.
        int three = SignatureUtil.encode("(III)V");
        assertArrayEquals(new byte[] {(byte) 0xaa, (byte) 0xda}, tableBytes(three));
    }

    @Test
    void classNumbersUseTheTwelveBitFormInTheImage() throws Exception {
        // Number java.lang.Class 0x61 by registering image classes up to it.
        Harness.freshVm();
        for (int n = VM.FIRST_IMAGE_NUMBER; n < 0x61; n++) {
            VM.loadClass("p.Filler" + n, true);
        }
        ClassDescriptor cls = VM.loadClass("java.lang.Class", true);
        assertEquals(0x61, cls.classNumber);
        int getClass = SignatureUtil.encode("()Ljava.lang.Class;");
        assertArrayEquals(new byte[] {0x0f, 0x16, 0x0e}, tableBytes(getClass));
        assertEquals("()Ljava.lang.Class;", SignatureUtil.toText(getClass));
    }

    @Test
    void deviceClassesUseTheSixteenBitForm() {
        int key = SignatureUtil.encode("(Lsuite.Game;)V");
        ClassDescriptor game = VM.loadClass("suite.Game", false);
        assertEquals(-1, game.classNumber, "the first class defined on the device");
        // 15, 15, then 0xffff as four codes, then void: ff ff ff d-.
        assertArrayEquals(new byte[] {(byte) 0xff, (byte) 0xff, (byte) 0xff, 0x0d}, tableBytes(key));
        assertEquals("(Lsuite.Game;)V", SignatureUtil.toText(key));
        assertTrue((key & 0x8000) != 0, "added to the dynamic part once the image is sealed");
    }

    @Test
    void readingGivesTypesThenTheEnd() {
        SignatureUtil s = SignatureUtil.shared();
        s.start(0xFAAA);
        assertEquals(SignatureUtil.T_INT, s.nextType());
        assertEquals(SignatureUtil.T_INT, s.nextType());
        assertEquals(SignatureUtil.T_INT, s.nextType());
        assertEquals(SignatureUtil.CODE_END, s.nextType());
        s.start(0xF00D);
        assertEquals(0, s.nextType(), "void");
        assertArrayEquals(new int[] {SignatureUtil.T_INT, SignatureUtil.T_INT}, SignatureUtil.argumentTypes(0xFAAA));
        assertEquals(SignatureUtil.T_INT, SignatureUtil.returnType(0xFAAA));
        assertEquals(0, SignatureUtil.returnType(0xF0DB));
        assertArrayEquals(new int[] {SignatureUtil.T_LONG}, SignatureUtil.argumentTypes(0xF0DB));
    }

    @Test
    void typeCodesOfFieldDescriptors() {
        ClassDescriptor string = VM.loadClass("java.lang.String", false);
        assertEquals(string.classNumber, SignatureUtil.typeCodeForSignature("Ljava/lang/String;"));
        assertEquals(SignatureUtil.T_LONG, SignatureUtil.typeCodeForSignature("J"));
        assertEquals(SignatureUtil.T_BOOLEAN, SignatureUtil.typeCodeForSignature("Z"));
        int unknown = SignatureUtil.typeCodeForSignature("Lsuite/NotYet;");
        ClassDescriptor placeholder = VM.loadClass("suite.NotYet", false);
        assertEquals(placeholder.classNumber, unknown);
        assertTrue(unknown < 0);
        assertEquals(ClassDescriptor.STATE_REGISTERED, placeholder.size, "a placeholder waits for its definition");
        ClassDescriptor ints = VM.loadClass("[[I", false);
        assertEquals(ints.classNumber, SignatureUtil.typeCodeForSignature("[[I"));
        assertEquals(SignatureUtil.T_REFERENCE, SignatureUtil.clampTypeCode(unknown));
        assertEquals(SignatureUtil.T_REFERENCE, SignatureUtil.clampTypeCode(string.classNumber));
        assertEquals(SignatureUtil.T_INT, SignatureUtil.clampTypeCode(SignatureUtil.T_INT));
        assertEquals(0, SignatureUtil.typeCodeForChar('V'));
        assertEquals(SignatureUtil.T_REFERENCE, SignatureUtil.typeCodeForChar('['));
    }

    @Test
    void classesThatCannotBeFoundHaveTheirOwnText() {
        int key = SignatureUtil.encode("([Q)V");
        assertEquals("(Lcom.zelk.BAD_CLASS;)V", SignatureUtil.toText(key));
        assertEquals("Lcom.zelk.UNKNOWN_CLASS;", SignatureUtil.typeText(-1234));
    }
}
