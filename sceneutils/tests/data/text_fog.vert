#version 130
#extension GL_ARB_compatibility : enable
void main(void)
{
   vec4 ecPosition4 = gl_ModelViewMatrix * gl_Vertex;
   vec3 ecPosition3 = ecPosition4.xyz / ecPosition4.w;
   gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
   gl_FrontColor = gl_Color;
gl_TexCoord[0] = gl_MultiTexCoord0;
}