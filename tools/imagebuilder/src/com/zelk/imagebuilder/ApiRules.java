/*
 * Which classes and members of the library applications may see. One rule per line, later
 * rules overriding earlier ones:
 *     + pattern    list the matching classes (their public and protected members with them)
 *     - pattern    hide the matching classes
 *     - class#member   hide one member (a field or every method of that name) of a listed class
 *     + class#member   list one member even when it is neither public nor protected
 * A pattern is a class name, "package.*" (the classes of one package) or "package.**" (also
 * its subpackages). Only public classes are listed. '#' at the start of a line opens a comment.
 */
package com.zelk.imagebuilder;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

public final class ApiRules {
    private static final int PUBLIC = 0x0001;
    private static final int PROTECTED = 0x0004;

    /** One rule. */
    private static final class Rule {
        final boolean list;
        final String pattern;
        final String member;

        Rule(boolean list, String pattern, String member) {
            this.list = list;
            this.pattern = pattern;
            this.member = member;
        }

        /** Whether the rule's class pattern matches a dotted class name. */
        boolean matches(String className) {
            if (pattern.endsWith(".**")) {
                return className.startsWith(pattern.substring(0, pattern.length() - 2));
            }
            if (pattern.endsWith(".*")) {
                String pkg = pattern.substring(0, pattern.length() - 1);
                return className.startsWith(pkg) && className.indexOf('.', pkg.length()) < 0;
            }
            return className.equals(pattern);
        }
    }

    private final List<Rule> rules = new ArrayList<>();

    /** Reads a rules file. */
    public static ApiRules read(Path file) throws IOException {
        return parse(Files.readAllLines(file, StandardCharsets.UTF_8), file.toString());
    }

    /** Parses rule lines; a line that is no rule is refused with its number. */
    public static ApiRules parse(List<String> lines, String source) {
        ApiRules r = new ApiRules();
        for (int i = 0; i < lines.size(); i++) {
            String s = lines.get(i).trim();
            if (s.isEmpty() || s.startsWith("#")) {
                continue;
            }
            char sign = s.charAt(0);
            String body = s.substring(1).trim();
            if ((sign != '+' && sign != '-') || body.isEmpty() || body.indexOf(' ') >= 0) {
                throw new IllegalArgumentException(source + ":" + (i + 1) + ": expected '+ pattern' or '- pattern'");
            }
            int hash = body.indexOf('#');
            String member = hash < 0 ? null : body.substring(hash + 1);
            String pattern = hash < 0 ? body : body.substring(0, hash);
            if (member != null && (member.isEmpty() || pattern.endsWith("*"))) {
                throw new IllegalArgumentException(source + ":" + (i + 1) + ": a member rule names one class and one member");
            }
            r.rules.add(new Rule(sign == '+', pattern, member));
        }
        return r;
    }

    /** Whether a class with these access flags is listed. */
    public boolean isListedClass(String className, int accessFlags) {
        if ((accessFlags & PUBLIC) == 0) {
            return false;
        }
        boolean listed = false;
        for (Rule r : rules) {
            if (r.member == null && r.matches(className)) {
                listed = r.list;
            }
        }
        return listed;
    }

    /** Whether a member of a listed class is listed: public or protected unless a rule says otherwise. */
    public boolean isListedMember(String className, String memberName, int accessFlags) {
        boolean listed = (accessFlags & (PUBLIC | PROTECTED)) != 0;
        for (Rule r : rules) {
            if (r.member != null && r.member.equals(memberName) && r.matches(className)) {
                listed = r.list;
            }
        }
        return listed;
    }
}
