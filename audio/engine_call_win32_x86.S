/* sb_call_engine_checked(fn, words, count, unbalanced): the call behind
   call_engine (engine_call.h) on 32-bit x86 Windows. Copies `count` argument
   words onto the stack, calls fn, and records whether the stack pointer came
   back exactly where it was before the copy: a __stdcall callee removes its
   arguments itself, and one that removes a different number of bytes leaves
   it elsewhere. The stack is then restored from the frame, so the check
   survives the very fault it looks for. EAX (the result) is passed through. */
	.text
	.globl	_sb_call_engine_checked
	.def	_sb_call_engine_checked; .scl 2; .type 32; .endef
	.p2align 4
_sb_call_engine_checked:
	pushl	%ebp
	movl	%esp, %ebp
	pushl	%esi
	pushl	%edi			/* the stack must be back at -8(%ebp) after the call */
	movl	16(%ebp), %ecx		/* count */
	movl	12(%ebp), %esi		/* words */
	leal	0(,%ecx,4), %edx
	subl	%edx, %esp
	movl	%esp, %edi
	cld
	rep movsl
	call	*8(%ebp)
	leal	-8(%ebp), %edx		/* every convention keeps EBP for the caller */
	xorl	%ecx, %ecx
	cmpl	%edx, %esp
	setne	%cl
	movl	20(%ebp), %edx		/* unbalanced */
	movl	%ecx, (%edx)
	leal	-8(%ebp), %esp		/* put the stack back, whatever the callee did */
	popl	%edi
	popl	%esi
	popl	%ebp
	ret
